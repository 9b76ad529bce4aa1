// A call into a library of someone else's that survives the library's
// hardware faults: what the program's unit sees of the systems' fault
// handling, which lives in posix/ and windows/.
#ifndef KANVO_GUARDED_CALL_H
#define KANVO_GUARDED_CALL_H

#include "trelix.h"

#include <cstdint>

/// Calls Routine with the arguments given and returns its result. A
/// processor fault inside the call (an access violation, an illegal
/// instruction, an arithmetic trap) ends the call where it happened and is
/// thrown from here as a std::runtime_error that says what happened, at
/// which address and in which module; an exception that the routine throws
/// passes through unchanged. For one thread at a time, and not nested: the
/// program's one GUI thread makes every call.
trelix_bool GuardedTestConv(trelix_test_conv_fn Routine, const int32_t *Input, int32_t InputHigh,
                            float *Values, int32_t ValuesHigh, float *Doubles, int32_t DoublesHigh);

#endif
