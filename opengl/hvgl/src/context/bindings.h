// A thread has one current context across WGL and EGL: binding one kind first releases the other.
#pragma once

namespace halvo::gl {

void ReleaseCurrentEGLContext();
void ReleaseCurrentWGLContext();

}  // namespace halvo::gl
