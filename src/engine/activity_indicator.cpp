/*
 * Forwards a plain on/off call to the spinner service of whichever runtime is current.
 */
#include "engine/activity_indicator.h"

#include "engine/runtime.h"

namespace engine {

ActivityIndicator::ActivityIndicator(Runtime&) {}

namespace native {
void setActivityIndicator(bool on) {
  Runtime::current().service<ActivityIndicator>().set(on);
}
}  // namespace native

}  // namespace engine
