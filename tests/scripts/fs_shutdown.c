/* Stops file systems at once, as a power cut would: the shutdown ioctl with
 * "no log flush", so that whatever the journal has not committed is lost.
 * Usage: fs_shutdown FOLDER... (each on the file system to stop). All are
 * opened first, so the stops follow each other without a gap. */
#include <fcntl.h>
#include <linux/types.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

#define GOING_DOWN _IOR('X', 125, __u32) /* ext4's EXT4_IOC_SHUTDOWN, XFS's XFS_IOC_GOINGDOWN */
#define GOING_FLAGS_NOLOGFLUSH 2u

int main(int argc, char** argv) {
    int fds[16];
    if (argc < 2 || argc > 17) {
        fprintf(stderr, "usage: fs_shutdown FOLDER...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        fds[i - 1] = open(argv[i], O_RDONLY | O_DIRECTORY);
        if (fds[i - 1] < 0) {
            perror(argv[i]);
            return 1;
        }
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        __u32 flags = GOING_FLAGS_NOLOGFLUSH;
        if (ioctl(fds[i - 1], GOING_DOWN, &flags) != 0) {
            perror(argv[i]);
            status = 1;
        }
    }
    return status;
}
