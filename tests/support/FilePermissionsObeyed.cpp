/*
 * Reads the calling thread's capabilities and clears DAC_OVERRIDE, DAC_READ_SEARCH and FOWNER from
 * the effective set. On destruction it writes the saved sets back, but only if the lowering
 * succeeded.
 */
#include "FilePermissionsObeyed.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

__user_cap_header_struct header()
{
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

FilePermissionsObeyed::FilePermissionsObeyed()
{
    __user_cap_header_struct request = header();
    // If reading fails, nothing changes and the destructor does nothing.
    if (::syscall(SYS_capget, &request, m_previous) != 0)
        return;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    for (int index = 0; index < _LINUX_CAPABILITY_U32S_3; ++index)
        lowered[index] = m_previous[index];
    // All three capability numbers are below 32, so they sit in the first data word.
    lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH) | (1U << CAP_FOWNER));
    request = header();
    m_lowered = ::syscall(SYS_capset, &request, lowered) == 0;
}

FilePermissionsObeyed::~FilePermissionsObeyed()
{
    if (!m_lowered)
        return;
    __user_cap_header_struct request = header();
    ::syscall(SYS_capset, &request, m_previous);
}
