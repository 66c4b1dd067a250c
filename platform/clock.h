// The local clock.
#pragma once

namespace sys {

// GetLocalTime: the hour (0-23) and the minute (0-59) of the local clock.
void LocalHourMinute(int* hour, int* minute);

}  // namespace sys
