// Runs as another user for the object's length (effective ids only; the
// group stays), for tests of what a user without root's rights may do.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace tallix::test {

// The user without any file of its own on a Debian system.
inline constexpr uid_t kNobodyUser = 65534;

class EffectiveUser {
 public:
  explicit EffectiveUser(uid_t user) : before_(::geteuid()) { changed_ = ::seteuid(user) == 0; }
  ~EffectiveUser() {
    if (changed_) (void)::seteuid(before_);
  }
  EffectiveUser(const EffectiveUser&) = delete;
  EffectiveUser& operator=(const EffectiveUser&) = delete;
  bool changed() const { return changed_; }

 private:
  uid_t before_;
  bool changed_ = false;
};

}  // namespace tallix::test
