#pragma once

#include <stdexcept>

// Raised for update information, signatures or keys that cannot be used; the message is
// for the user.
class UpdateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
