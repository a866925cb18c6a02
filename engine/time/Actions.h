#pragma once

// Every action and easing in one include.
#include "engine/time/Action.h"
#include "engine/time/ActionComposite.h"
#include "engine/time/ActionEase.h"
#include "engine/time/ActionInstant.h"
#include "engine/time/ActionInterval.h"
#include "engine/time/ActionManager.h"
