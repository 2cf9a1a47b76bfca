// The one way a hook table is kept: a struct of function pointers that a
// library calls and that a higher layer (a player's main, the script bridge,
// a test) fills. For a table type T, HookTable<T> holds the table in use:
//   - Current() returns it;
//   - Set(table) replaces it and returns the previous one;
//   - Scoped installs a table for the life of the object and puts the
//     previous one back on destruction (tests observe calls through it).
//
// What differs between tables lives next to each table's slots, in a
// specialisation of HookTableDefaults<T> declared in the table's header:
//   static T Initial();              the table in use before anything is
//                                    installed (e.g. the handheld behaviour);
//   static void FillNullSlots(T&);   the rule for null slots of a table
//                                    given to Set (e.g. null keeps the
//                                    default for that call); does nothing
//                                    where the callers test for null.
// EmptyUntilInstalled<T> is the common case: all slots empty at first,
// null slots stay null.
//
// Current() is an inline read of one static table, so calling a slot costs
// what calling through the table always cost.
#ifndef TVK_PLATFORM_HOOKTABLE_H
#define TVK_PLATFORM_HOOKTABLE_H

template <typename T>
struct HookTableDefaults;

// Null slots of a table given to Set stay null: the callers test them.
template <typename T>
struct NullSlotsStayNull {
  static void FillNullSlots(T&) {}
};

// All slots empty until something installs a table; null slots stay null.
template <typename T>
struct EmptyUntilInstalled : NullSlotsStayNull<T> {
  static constexpr T Initial() { return T{}; }
};

template <typename T>
class HookTable {
 public:
  // The table in use: Initial() until a table is set.
  static const T& Current() { return Installed(); }

  // Replaces the table (its null slots filled by the table's rule) and
  // returns the previous one.
  static T Set(const T& hooks) {
    T previous = Installed();
    T replacement = hooks;
    HookTableDefaults<T>::FillNullSlots(replacement);
    Installed() = replacement;
    return previous;
  }

  // The table in use before anything is installed.
  static T Defaults() { return HookTableDefaults<T>::Initial(); }

  // Installs a table for the life of the object and puts the previous one
  // back on destruction.
  class Scoped {
   public:
    explicit Scoped(const T& hooks) : saved_(Set(hooks)) {}
    ~Scoped() { Set(saved_); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

   private:
    T saved_;
  };

 private:
  static T& Installed() {
    static T hooks = HookTableDefaults<T>::Initial();
    return hooks;
  }
};

#endif
