/* An opengl32.dll that refuses every pixel format and context, as a computer
 * without an OpenGL driver does: placed beside a program, it is the OpenGL
 * that the program's load by name finds, so its first start gets no window.
 * Only the WGL calls a window library makes are here; windows.h is left out
 * because it declares them as imports. */
#include <stddef.h>

#define WINAPI __stdcall
#define EXPORT __declspec(dllexport)

EXPORT int WINAPI wglChoosePixelFormat(void *dc, const void *pfd) { return 0; }
EXPORT int WINAPI wglDescribePixelFormat(void *dc, int format, unsigned size, void *pfd) { return 0; }
EXPORT int WINAPI wglSetPixelFormat(void *dc, int format, const void *pfd) { return 0; }
EXPORT int WINAPI wglGetPixelFormat(void *dc) { return 0; }
EXPORT void *WINAPI wglCreateContext(void *dc) { return NULL; }
EXPORT int WINAPI wglDeleteContext(void *context) { return 0; }
EXPORT int WINAPI wglMakeCurrent(void *dc, void *context) { return 0; }
EXPORT void *WINAPI wglGetProcAddress(const char *name) { return NULL; }
EXPORT void *WINAPI wglGetCurrentContext(void) { return NULL; }
EXPORT void *WINAPI wglGetCurrentDC(void) { return NULL; }
EXPORT int WINAPI wglShareLists(void *a, void *b) { return 0; }
EXPORT int WINAPI wglSwapBuffers(void *dc) { return 0; }
