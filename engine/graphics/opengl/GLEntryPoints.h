#pragma once
// The OpenGL driver's view of OpenGL: GL's own headers (the GL 1.1 functions the driver calls
// directly, and the enumerations and function types of the extensions), and the extension entry
// points that the driver looks up by name once its context is current. Every entry point is null
// until found; a step that needs a missing one is skipped.

#include "platform/kernel/Types.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace Engine
{
namespace Graphics
{

// The WGL extensions. The display-colour-table functions are only looked up.
typedef BOOL (*PFNWGLCREATEDISPLAYCOLORTABLEEXTPROC)(GLushort id);
typedef BOOL (*PFNWGLLOADDISPLAYCOLORTABLEEXTPROC)(const GLushort* table, GLuint length);
typedef BOOL (*PFNWGLBINDDISPLAYCOLORTABLEEXTPROC)(GLushort id);
typedef void (*PFNWGLDESTROYDISPLAYCOLORTABLEEXTPROC)(GLushort id);
typedef BOOL (*PFNWGLSWAPINTERVALEXTPROC)(int interval);
typedef int (*PFNWGLGETSWAPINTERVALEXTPROC)();

struct SWGLEntryPoints
{
    PFNWGLCREATEDISPLAYCOLORTABLEEXTPROC wglCreateDisplayColorTableExt = nullptr;
    PFNWGLLOADDISPLAYCOLORTABLEEXTPROC wglLoadDisplayColorTableExt = nullptr;
    PFNWGLBINDDISPLAYCOLORTABLEEXTPROC wglBindDisplayColorTableExt = nullptr;
    PFNWGLDESTROYDISPLAYCOLORTABLEEXTPROC wglDestroyDisplayColorTableExt = nullptr;
    PFNWGLSWAPINTERVALEXTPROC wglSwapIntervalEXT = nullptr;
    PFNWGLGETSWAPINTERVALEXTPROC wglGetSwapIntervalEXT = nullptr;
};

// The OpenGL extensions, by group. Of these the driver calls multitexture, secondary colour,
// compressed upload and four frame-buffer functions; the rest are only looked up.
struct SGLEntryPoints
{
    // GL_ARB_texture_compression
    PFNGLCOMPRESSEDTEXIMAGE2DARBPROC glCompressedTexImage2DARB = nullptr;
    PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC glCompressedTexSubImage2DARB = nullptr;
    // GL_EXT_framebuffer_object
    PFNGLISRENDERBUFFEREXTPROC glIsRenderbufferEXT = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
    PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC glGetRenderbufferParameterivEXT = nullptr;
    PFNGLISFRAMEBUFFEREXTPROC glIsFramebufferEXT = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE1DEXTPROC glFramebufferTexture1DEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE3DEXTPROC glFramebufferTexture3DEXT = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC glGetFramebufferAttachmentParameterivEXT = nullptr;
    // GL_EXT_draw_range_elements
    PFNGLDRAWRANGEELEMENTSEXTPROC glDrawRangeElementsEXT = nullptr;
    // GL_ARB_fragment_program (the shader objects)
    PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB = nullptr;
    PFNGLLINKPROGRAMARBPROC glLinkProgramARB = nullptr;
    PFNGLATTACHOBJECTARBPROC glAttachObjectARB = nullptr;
    PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB = nullptr;
    PFNGLSHADERSOURCEARBPROC glShaderSourceARB = nullptr;
    PFNGLCOMPILESHADERARBPROC glCompileShaderARB = nullptr;
    PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB = nullptr;
    PFNGLDETACHOBJECTARBPROC glDetachObjectARB = nullptr;
    PFNGLDELETEOBJECTARBPROC glDeleteObjectARB = nullptr;
    PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB = nullptr;
    PFNGLGETINFOLOGARBPROC glGetInfoLogARB = nullptr;
    // Multitexture and secondary colour (looked up whatever the extension string says)
    PFNGLACTIVETEXTUREARBPROC glActiveTextureARB = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTextureARB = nullptr;
    PFNGLSECONDARYCOLORPOINTEREXTPROC glSecondaryColorPointerEXT = nullptr;
    // GL_ARB_vertex_buffer_object
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLMAPBUFFERARBPROC glMapBufferARB = nullptr;
    PFNGLUNMAPBUFFERARBPROC glUnmapBufferARB = nullptr;
};

} // namespace Graphics
} // namespace Engine
