/*
 * Instantiates here, once, the templates that calculator.h declares extern.
 */
#include "kest/utils/calculator/calculator.h"

namespace kest {

template class CCalculator<double>;
template class CCalculator<float>;
template class CPostfix<int>;

} // namespace kest
