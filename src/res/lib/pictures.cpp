/*
 * Declares the picture table and sets its exported count to zero.
 */
#include "res/lib/tables_internal.h"

namespace vdxres::data {

const Picture kPictures[] = {
    {"AA", nullptr, 0},
};
const int kPictureCount = 0;

} // namespace vdxres::data
