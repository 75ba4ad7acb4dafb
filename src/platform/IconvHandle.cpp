/*
 * Opens the iconv descriptor on construction and closes it on destruction only if opening
 * succeeded.
 */
#include "platform/IconvHandle.h"

namespace platform {

IconvHandle::IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}

IconvHandle::~IconvHandle()
{
    if (isValid())
        iconv_close(m_handle);
}

} // namespace platform
