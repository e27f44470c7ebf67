// The instances of the typed framework classes for the thirteen port value
// types, compiled once.
#include "p_tmp.h"
#include "receive.h"

#define QAVLEN_VALUE_TYPE(T, NAME) \
  template class Data<T>;          \
  template class Send<T>;
#define QAVLEN_PULSE_TYPE(T, NAME) template class ReceiveNointp<T>;
QAVLEN_EACH_VALUE_TYPE(QAVLEN_VALUE_TYPE)
QAVLEN_VALUE_TYPES(QAVLEN_NO_VALUE_TYPE, QAVLEN_PULSE_TYPE)

// The interpolating receive port of the scalar types and of the double
// matrix.
template class Receive<double>;
template class Receive<float>;
template class Receive<int>;
template class Receive<TzLong>;
template class Receive<TzMatrix<double> >;
