#pragma once
// Lets the application's pending events through during a long operation of the component.
namespace vorn::archive {

void pumpMessages();

} // namespace vorn::archive
