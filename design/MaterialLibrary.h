#pragma once
// The materials library, each part in its own header:
//
//   design/Material.h        a grade: its viscosity law, thermal data and
//                            processing window with their sources, the
//                            checks, and ApplyMaterial, which gives a design
//                            the grade's values
//   design/MaterialFormat.h  the file a library is kept in (JSON), read
//                            with messages that say what and where
//   design/MaterialMatch.h   a grade found by a name as people type it
//   design/MaterialStore.h   where the shipped and the user's libraries
//                            live, and the user's changed under a lock

#include "design/Material.h"
#include "design/MaterialFormat.h"
#include "design/MaterialMatch.h"
#include "design/MaterialStore.h"
