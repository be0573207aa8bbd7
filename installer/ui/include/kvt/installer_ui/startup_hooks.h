// The start-up hooks of the DDE client and of the copy progress dialog, and the progress
// dialog's close: ddeInit, ControlInit, ProInit and ProClose.
#pragma once

#include <kvt/installer_ui/dde_client.h>
#include <kvt/installer_ui/progress.h>
