/* What the real-window tests need of X that the usual tools lack:
 *   close <window-id>        asks the window to close (WM_DELETE_WINDOW), as a
 *                            window manager's close button does
 *   grab <window-id> <file>  writes the window's pixels as a binary PPM
 *   compare <a.ppm> <b.ppm>  compares two PPMs of the same size by the top 5
 *                            bits of each channel; exit 0 when they agree
 *   bind <keysym>...         puts each key symbol on an unused key code, so
 *                            xdotool types it without remapping a key on the
 *                            fly (a remap can be undone before the program
 *                            under test has looked the key up)
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static Display* open_display(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) fprintf(stderr, "x11_window_tool: cannot open the display\n");
    return display;
}

static int close_window(Window window) {
    Display* display = open_display();
    if (display == NULL) return 1;
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

/* The position of a mask's lowest bit and its width. */
static void mask_shape(unsigned long mask, int* shift, int* bits) {
    *shift = 0;
    *bits = 0;
    if (mask == 0) return;
    while (!(mask & 1)) mask >>= 1, ++*shift;
    while (mask & 1) mask >>= 1, ++*bits;
}

static unsigned channel(unsigned long pixel, unsigned long mask) {
    int shift, bits;
    mask_shape(mask, &shift, &bits);
    if (bits == 0) return 0;
    unsigned value = (unsigned)((pixel & mask) >> shift);
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}

static int grab_window(Window window, const char* path) {
    Display* display = open_display();
    if (display == NULL) return 1;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, (unsigned)attributes.width,
                              (unsigned)attributes.height, AllPlanes, ZPixmap);
    if (image == NULL) return 1;
    FILE* file = fopen(path, "wb");
    if (file == NULL) return 1;
    fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            fputc((int)channel(pixel, attributes.visual->red_mask), file);
            fputc((int)channel(pixel, attributes.visual->green_mask), file);
            fputc((int)channel(pixel, attributes.visual->blue_mask), file);
        }
    }
    fclose(file);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}

/* Reads a binary PPM with maxval 255 (no comments); NULL on failure. */
static unsigned char* read_ppm(const char* path, int* width, int* height) {
    FILE* file = fopen(path, "rb");
    if (file == NULL) return NULL;
    int maxval = 0;
    unsigned char* pixels = NULL;
    if (fscanf(file, "P6 %d %d %d", width, height, &maxval) == 3 && maxval == 255 &&
        fgetc(file) != EOF && *width > 0 && *height > 0) {
        const size_t size = (size_t)*width * (size_t)*height * 3;
        pixels = malloc(size);
        if (pixels != NULL && fread(pixels, 1, size, file) != size) {
            free(pixels);
            pixels = NULL;
        }
    }
    fclose(file);
    return pixels;
}

static int compare(const char* a_path, const char* b_path) {
    int aw, ah, bw, bh;
    unsigned char* a = read_ppm(a_path, &aw, &ah);
    unsigned char* b = read_ppm(b_path, &bw, &bh);
    int result = 1;
    if (a == NULL || b == NULL) {
        fprintf(stderr, "compare: cannot read %s\n", a == NULL ? a_path : b_path);
    } else if (aw != bw || ah != bh) {
        fprintf(stderr, "compare: %dx%d against %dx%d\n", aw, ah, bw, bh);
    } else {
        long differing = 0;
        for (long i = 0; i < (long)aw * ah; ++i) {
            if (memcmp((unsigned char[3]){a[3 * i] >> 3, a[3 * i + 1] >> 3, a[3 * i + 2] >> 3},
                       (unsigned char[3]){b[3 * i] >> 3, b[3 * i + 1] >> 3, b[3 * i + 2] >> 3},
                       3) != 0) {
                if (differing == 0)
                    fprintf(stderr,
                            "compare: first difference at (%ld, %ld): %d,%d,%d against %d,%d,%d\n",
                            i % aw, i / aw, a[3 * i], a[3 * i + 1], a[3 * i + 2], b[3 * i],
                            b[3 * i + 1], b[3 * i + 2]);
                ++differing;
            }
        }
        if (differing != 0) fprintf(stderr, "compare: %ld pixels differ\n", differing);
        result = differing != 0;
    }
    free(a);
    free(b);
    return result;
}

static int bind_keysyms(int count, char** names) {
    Display* display = open_display();
    if (display == NULL) return 1;
    int low, high, per_code;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, (KeyCode)low, high - low + 1, &per_code);
    int code = high;
    for (int i = 0; i < count; ++i) {
        const KeySym wanted = XStringToKeysym(names[i]);
        if (wanted == NoSymbol) {
            fprintf(stderr, "bind: unknown key symbol %s\n", names[i]);
            return 1;
        }
        /* Find a key code with nothing on it, from the top down. */
        for (; code >= low; --code) {
            int used = 0;
            for (int k = 0; k < per_code; ++k) used |= map[(code - low) * per_code + k] != NoSymbol;
            if (!used) break;
        }
        if (code < low) {
            fprintf(stderr, "bind: no free key code\n");
            return 1;
        }
        KeySym symbols[2] = {wanted, wanted};
        XChangeKeyboardMapping(display, code, 2, symbols, 1);
        --code;
    }
    XFree(map);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "close") == 0) return close_window(strtoul(argv[2], NULL, 0));
    if (argc == 4 && strcmp(argv[1], "grab") == 0)
        return grab_window(strtoul(argv[2], NULL, 0), argv[3]);
    if (argc == 4 && strcmp(argv[1], "compare") == 0) return compare(argv[2], argv[3]);
    if (argc >= 3 && strcmp(argv[1], "bind") == 0) return bind_keysyms(argc - 2, argv + 2);
    fprintf(stderr,
            "usage: x11_window_tool close <id> | grab <id> <file> | compare <a> <b> | bind "
            "<keysym>...\n");
    return 2;
}
