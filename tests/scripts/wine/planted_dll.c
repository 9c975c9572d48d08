/* A stand-in for a system DLL, as a web page may leave one in the Downloads
 * folder beside updater.exe (planted_dlls.sh): every function it exports
 * (its .def file names them) does nothing, and loading it leaves a marker,
 * "<its path>.loaded", beside it. It imports from kernel32 alone and needs no
 * runtime, so it loads wherever it is put. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    static const wchar_t SUFFIX[] = L".loaded";
    wchar_t path[MAX_PATH + sizeof SUFFIX / sizeof SUFFIX[0]];
    DWORD length;
    HANDLE marker;
    size_t i;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    for (i = 0; i < sizeof SUFFIX / sizeof SUFFIX[0]; ++i) path[length + i] = SUFFIX[i];
    marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return TRUE;
}

/* Every export: returns zero. */
LONG_PTR stand_in(void) { return 0; }
