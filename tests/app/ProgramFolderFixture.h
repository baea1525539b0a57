#pragma once

// The fixture moved to the shared test support, where every test program reaches it.
#include "support/ProgramFolderFixture.h"
