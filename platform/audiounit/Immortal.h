#pragma once
// An object that is built on first use and never destroyed. It lives in the
// module's static storage, not on the heap, so nothing of it is left behind
// when the module is unloaded; and a host that closes its last instance from
// the exit handlers still finds it, after function-local statics made later
// than the host's holder are gone.

#include <new>

template <class T>
class Immortal {
public:
  Immortal() { new (mStorage) T(); }
  T& Get() { return *std::launder(reinterpret_cast<T*>(mStorage)); }

private:
  alignas(T) unsigned char mStorage[sizeof(T)];
};
