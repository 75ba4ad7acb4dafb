#pragma once

#include <linux/capability.h>

// For its lifetime, the calling thread obeys file permissions even when the tests run as
// root: it drops the capabilities that override them from its effective set. They stay
// permitted and come back at the end.
class FilePermissionsObeyed
{
public:
    FilePermissionsObeyed();
    ~FilePermissionsObeyed();
    FilePermissionsObeyed(const FilePermissionsObeyed&) = delete;
    FilePermissionsObeyed& operator=(const FilePermissionsObeyed&) = delete;

private:
    __user_cap_data_struct m_previous[_LINUX_CAPABILITY_U32S_3]{};
    bool m_lowered = false;
};
