// The Qt windows of controls and forms, one header per concern.
#pragma once

#include "platform/qt/QtControlPeer.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtMenus.h"
#include "platform/qt/QtScrollArea.h"
#include "platform/qt/QtSmallControls.h"
#include "platform/qt/QtWindowPeer.h"
