#pragma once

#include <iconv.h>

namespace platform {

// Owns one iconv conversion descriptor; isValid() is false when iconv does not know one of
// the character sets.
class IconvHandle
{
public:
    IconvHandle(const char* to, const char* from);
    ~IconvHandle();
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool isValid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

} // namespace platform
