/*
 * Keeps one process-wide hook table, empty until set; Set replaces it, and the scoped object saves
 * the current table when built and restores it when destroyed.
 */
#include "platform/UrlOpenerHooks.h"

namespace {

UrlOpenerHooks& Installed() {
  static UrlOpenerHooks hooks = {};
  return hooks;
}

}  // namespace

const UrlOpenerHooks& CurrentUrlOpenerHooks() { return Installed(); }

void SetUrlOpenerHooks(const UrlOpenerHooks& hooks) { Installed() = hooks; }

ScopedUrlOpenerHooks::ScopedUrlOpenerHooks(const UrlOpenerHooks& hooks) : saved_(Installed()) {
  Installed() = hooks;
}

ScopedUrlOpenerHooks::~ScopedUrlOpenerHooks() { Installed() = saved_; }
