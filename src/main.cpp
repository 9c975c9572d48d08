// The program: picks the backend, joins the arguments into one argument text
// and runs the wizard.
#include <cstdlib>
#include <new>
#include <string>

#include "frame/entry.h"
#include "platform/platform.h"
#include "wizard/updater.h"

int main(int argc, char** argv) {
    const char* chosen = std::getenv("UPDATER_BACKEND");
    const char* name =
        (chosen != nullptr && *chosen != '\0') ? chosen : platform::default_backend_name();
    if (!platform::select_backend(name)) return 2;
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) arguments += ' ';
        arguments += argv[i];
    }
    return frame::run_program(
        arguments.c_str(), []() -> QMIO* { return new (std::nothrow) UPDATER(); },
        [](QMIO* app) { delete static_cast<UPDATER*>(app); });
}
