#include "app/cancel.h"

void* CancelSemaphore = nullptr;
