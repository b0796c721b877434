#pragma once
// A process-wide registry that hands out small integer ids for named classes
// and creates objects of them by id.

#include <cstdio>
#include <string>
#include <vector>

/// Registry of the classes derived from `T`, one per process. It owns its two
/// lists (names and factories) but not the objects the factories create.
/// Registration happens on one thread at start-up; afterwards any thread may
/// call `Create`, which only reads.
template <class T>
class CClassRegistry {
public:
  /// A factory takes one integer argument and returns a new object the caller owns.
  using Factory = T* (*)(int);

  /// Deletes the registry at program exit. Its static instance is created on the
  /// first call of `Instance`, so the registry outlives everything created after it.
  class CGuard {
  public:
    CGuard() {
      if (instance == nullptr) instance = new CClassRegistry;
    }
    ~CGuard() {
      delete instance;
      instance = nullptr;
    }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;
  };

  /// The process registry, created with empty lists on the first call.
  static CClassRegistry& Instance() {
    static CGuard guard;
    // Only reached without an instance by a call made after the guard ran at exit.
    if (instance == nullptr) instance = new CClassRegistry;
    return *instance;
  }

  /// Registers `name` and returns its id (its index). A name registered before
  /// keeps its id; its factory is replaced and a warning goes to stderr.
  int Register(const char* name, Factory factory) {
    const std::string key = name != nullptr ? name : "";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == key) {
        std::fprintf(stderr, "WARNING: Type '%s' already registered", key.c_str());
        factories[i] = factory;
        return static_cast<int>(i);
      }
    }
    names.push_back(key);
    factories.push_back(factory);
    return static_cast<int>(names.size() - 1);
  }

  /// A new object of the type with id `typeId`, or nullptr for an unknown id.
  T* Create(int typeId, int arg) const {
    const auto index = static_cast<unsigned>(typeId);
    if (index >= factories.size() || factories[index] == nullptr) return nullptr;
    return factories[index](arg);
  }

  CClassRegistry(const CClassRegistry&) = delete;
  CClassRegistry& operator=(const CClassRegistry&) = delete;

private:
  CClassRegistry() = default;

  std::vector<std::string> names;
  std::vector<Factory> factories;

  static inline CClassRegistry* instance = nullptr;
};
