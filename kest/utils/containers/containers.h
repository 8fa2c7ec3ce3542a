// The engine's own container templates, on top of the standard map, list and
// vector:
//   CMapHelper<K,V>        key -> list of values (the smart-pointer registry)
//   CMapHelperSorted<K,V>  the same, each list ordered by the values' pointees
//   CArray2D<T>            2-D array whose At/Set clamp to the edges
//   CWeightedVector<T>     weighted entries addressed by a running total
//   CStaticArray<T,N>, CStaticArrayWithPush<T,N>   fixed-size arrays
//
// Containers own copies of what is put in them (for pointer values: the
// pointers, never the pointees). None reports errors; indices out of range
// are pulled to the nearest valid element instead of leaving the storage.
//
// Threads: no locks; a container is used by one thread at a time.
#ifndef KEST_UTILS_CONTAINERS_CONTAINERS_H
#define KEST_UTILS_CONTAINERS_CONTAINERS_H

#include "kest/utils/containers/array2d.h"
#include "kest/utils/containers/maphelper.h"
#include "kest/utils/containers/staticarray.h"
#include "kest/utils/containers/weightedvector.h"

#endif
