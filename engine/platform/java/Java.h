#pragma once
// The Java bridge: classes and objects by Java name, static and instance calls with typed results,
// static fields, and the plug-ins that answer them.
//
// On the Android platform every call goes to a plug-in registered under the Java class name: the
// simulated device (SimulatedDevice.h) registers the publisher's utility class, the player
// activity, java.io.File and android.provider.Settings$Secure; later modules and tests register
// more, or replace one with a scripted plug-in (ScopedPlugin). Plug-ins answer the game
// asynchronously with SendMessageToGame, which the engine delivers in step 2 of the next frame.
//
// On every other platform there is no Java side: a call logs a note (info) and fails, so that the
// caller's fallback runs, exactly as a desktop build reacts to a missing bridge.
//
// Failures are never thrown: each call returns a Result holding the value or the text of the Java
// exception ("java.lang.ClassNotFoundException: ..."). Every call is traced as "plugin_call" and
// its result as "plugin_answer"; messages to the game are traced as "plugin_answer" with the
// object, method and text. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine::java {

/// The engine's player class; its static field "currentActivity" is the running activity.
inline constexpr const char* kPlayerClassName = "com.velmora.player.VelmoraPlayer";
/// The class of the activity object that "currentActivity" holds.
inline constexpr const char* kActivityClassName = "com.velmora.player.VelmoraActivity";

/// The failure of a call: the text of the Java exception.
struct Failure {
  std::string error;
};

/// The value of a call, or the error it failed with.
template <class T>
class Result {
 public:
  /// A success holding the value.
  Result(T value) : value_(std::move(value)) {}
  /// A failure.
  Result(Failure failure) : error_(std::move(failure.error)) {}
  /// Whether the call succeeded.
  [[nodiscard]] bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  /// The value (only when ok()).
  [[nodiscard]] const T& value() const { return *value_; }
  /// The value, or the fallback after a failure.
  [[nodiscard]] T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
  /// The error text (empty on success).
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

/// The outcome of a call without a result.
template <>
class Result<void> {
 public:
  /// A success.
  Result() = default;
  /// A failure.
  Result(Failure failure) : ok_(false), error_(std::move(failure.error)) {}
  /// Whether the call succeeded.
  [[nodiscard]] bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  /// The error text (empty on success).
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool ok_ = true;
  std::string error_;
};

/// Outcome of a call that returns nothing.
using Status = Result<void>;

class JavaObject;
struct Value;

/// A handle to a Java object; the empty handle is Java's null. Copies refer to the same object.
class JavaObject {
 public:
  /// Java's null.
  JavaObject() = default;
  /// A new object of that class built by a plug-in (plug-ins use this to hand out objects).
  [[nodiscard]] static JavaObject Make(std::string className, std::any state = {});
  /// Whether this is Java's null.
  [[nodiscard]] bool isNull() const { return !instance_; }
  /// The object's Java class name (empty for null).
  [[nodiscard]] const std::string& className() const;
  /// The plug-in's own data of this object, when it is of type S.
  template <class S>
  [[nodiscard]] S* State() const {
    return instance_ ? std::any_cast<S>(&instance_->state) : nullptr;
  }
  /// Calls an instance method.
  template <class R = void, class... A>
  Result<R> Call(const std::string& method, A&&... args) const;
  /// Calls a static method of the object's class.
  template <class R = void, class... A>
  Result<R> CallStatic(const std::string& method, A&&... args) const;
  /// Reads a static field of the object's class.
  template <class R>
  Result<R> GetStatic(const std::string& field) const;
  /// Lets go of the object (the handle becomes null).
  void Dispose() { instance_.reset(); }
  /// Same object.
  bool operator==(const JavaObject& o) const { return instance_ == o.instance_; }

 private:
  struct Instance {
    std::string className;
    std::any state;
  };
  std::shared_ptr<Instance> instance_;
};

/// A Java value: null, boolean, int, long, float, double, String or an object.
struct Value : std::variant<std::nullptr_t, bool, int32_t, int64_t, float, double, std::string, JavaObject> {
  using variant::variant;
  /// Java's null.
  Value() : variant(nullptr) {}
  /// Whether this is Java's null (a null literal or a null object).
  [[nodiscard]] bool isNull() const;
  /// The Java name of the value's type ("null", "boolean", "int", ..., "String", or the class).
  [[nodiscard]] std::string TypeName() const;
};

/// What a plug-in method receives.
struct Call {
  /// The class the call was made on (for an instance call, the object's class).
  std::string className;
  /// The method, field or "<init>" for a constructor.
  std::string member;
  /// The object of an instance call (null for static calls).
  JavaObject self;
  /// The arguments in order.
  std::vector<Value> args;
  /// Argument i, or null when there are fewer.
  [[nodiscard]] const Value& arg(size_t i) const;
  /// Argument i as a String (Java's null reads as empty); nullopt when it is of another type.
  [[nodiscard]] std::optional<std::string> StringArg(size_t i) const;
  /// Argument i as a boolean; nullopt when it is of another type.
  [[nodiscard]] std::optional<bool> BoolArg(size_t i) const;
  /// A failure "java.lang.IllegalArgumentException: <class>.<member>: <why>".
  [[nodiscard]] Failure BadArgument(const std::string& why) const;
};

/// A plug-in method: the result value (null for a void method) or a failure.
using Method = std::function<Result<Value>(const Call&)>;

/// A simulated Java class: its static methods, instance methods, static fields and constructor.
class Plugin {
 public:
  /// A plug-in for that Java class name; its constructor builds plain objects without state.
  explicit Plugin(std::string className);
  /// The Java class it stands for.
  [[nodiscard]] const std::string& className() const { return className_; }
  /// Adds (or replaces) a static method.
  Plugin& Static(const std::string& name, Method method);
  /// Adds (or replaces) an instance method.
  Plugin& Instance(const std::string& name, Method method);
  /// Adds (or replaces) a static field.
  Plugin& StaticField(const std::string& name, std::function<Result<Value>()> read);
  /// Replaces the constructor (its result must be an object).
  Plugin& Constructor(Method construct);

 private:
  friend struct Bridge;
  std::string className_;
  std::map<std::string, Method> statics_;
  std::map<std::string, Method> methods_;
  std::map<std::string, std::function<Result<Value>()>> fields_;
  Method constructor_;
};

/// Registers a plug-in under its class name, replacing one of that name; returns the previous one.
std::shared_ptr<Plugin> RegisterPlugin(std::shared_ptr<Plugin> plugin);
/// The plug-in registered for a class, or null.
[[nodiscard]] std::shared_ptr<Plugin> FindPlugin(const std::string& className);
/// Removes the plug-in of a class (calls to it then fail with ClassNotFoundException).
void RemovePlugin(const std::string& className);
/// Drops every plug-in and registers the simulated device's again.
void ResetPlugins();

/// Registers a plug-in for the lifetime of this object, then puts the previous one back.
class ScopedPlugin {
 public:
  /// Registers the plug-in, remembering the one it replaces.
  explicit ScopedPlugin(std::shared_ptr<Plugin> plugin);
  /// Puts the replaced plug-in back (or removes this one when it replaced none).
  ~ScopedPlugin();
  ScopedPlugin(const ScopedPlugin&) = delete;
  ScopedPlugin& operator=(const ScopedPlugin&) = delete;
  /// The registered plug-in (add methods to it as the test goes).
  [[nodiscard]] Plugin& plugin() { return *plugin_; }

 private:
  std::shared_ptr<Plugin> plugin_;
  std::shared_ptr<Plugin> previous_;
  std::string className_;
};

/// A plug-in's callback to the game: queues Engine::SendMessage(object, method, text) for the next
/// frame and traces it as "plugin_answer".
void SendMessageToGame(const std::string& objectName, const std::string& method, const std::string& text);

namespace detail {
enum class Kind { Static, Instance, Field, New };
Result<Value> Invoke(Kind kind, const std::string& className, const JavaObject& self, const std::string& member,
                     std::vector<Value> args);

template <class A>
Value ToValue(A&& a) {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, Value>)
    return a;
  else if constexpr (std::is_same_v<D, std::nullptr_t>)
    return Value(nullptr);
  else if constexpr (std::is_same_v<D, bool>)
    return Value(static_cast<bool>(a));
  else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4)
    return Value(static_cast<int32_t>(a));
  else if constexpr (std::is_integral_v<D>)
    return Value(static_cast<int64_t>(a));
  else if constexpr (std::is_same_v<D, float>)
    return Value(a);
  else if constexpr (std::is_same_v<D, double>)
    return Value(a);
  else if constexpr (std::is_same_v<D, JavaObject>)
    return Value(a);
  else
    return Value(std::string(std::forward<A>(a)));
}

/// Converts a returned value to the caller's type; a mismatch is a ClassCastException.
template <class R>
Result<R> FromValue(const std::string& where, Result<Value> r) {
  if constexpr (std::is_void_v<R>) {
    if (!r) return Failure{r.error()};
    return {};
  } else {
    if (!r) return Failure{r.error()};
    const Value& v = r.value();
    if constexpr (std::is_same_v<R, Value>) {
      return v;
    } else if constexpr (std::is_same_v<R, std::string>) {
      if (v.isNull()) return std::string();
      if (auto* s = std::get_if<std::string>(&v)) return *s;
    } else if constexpr (std::is_same_v<R, JavaObject>) {
      if (auto* o = std::get_if<JavaObject>(&v)) return *o;
      if (v.isNull()) return JavaObject();
    } else if constexpr (std::is_same_v<R, bool>) {
      if (auto* b = std::get_if<bool>(&v)) return *b;
    } else if constexpr (std::is_same_v<R, int32_t>) {
      if (auto* i = std::get_if<int32_t>(&v)) return *i;
    } else if constexpr (std::is_same_v<R, int64_t>) {
      if (auto* i = std::get_if<int64_t>(&v)) return *i;
      if (auto* i = std::get_if<int32_t>(&v)) return static_cast<int64_t>(*i);
    } else if constexpr (std::is_same_v<R, float>) {
      if (auto* f = std::get_if<float>(&v)) return *f;
    } else if constexpr (std::is_same_v<R, double>) {
      if (auto* d = std::get_if<double>(&v)) return *d;
      if (auto* f = std::get_if<float>(&v)) return static_cast<double>(*f);
    } else {
      static_assert(sizeof(R) == 0, "unsupported Java result type");
    }
    return Failure{"java.lang.ClassCastException: " + where + " returned " + v.TypeName()};
  }
}
}  // namespace detail

/// A Java class by name (creating the handle finds nothing yet: a missing class fails at the call).
class JavaClass {
 public:
  /// A handle of the class of that Java name.
  explicit JavaClass(std::string name) : name_(std::move(name)) {}
  /// The Java class name.
  [[nodiscard]] const std::string& name() const { return name_; }
  /// Calls a static method.
  template <class R = void, class... A>
  Result<R> CallStatic(const std::string& method, A&&... args) const {
    return detail::FromValue<R>(name_ + "." + method, detail::Invoke(detail::Kind::Static, name_, JavaObject(), method,
                                                                     {detail::ToValue(std::forward<A>(args))...}));
  }
  /// Reads a static field.
  template <class R>
  Result<R> GetStatic(const std::string& field) const {
    return detail::FromValue<R>(name_ + "." + field,
                                detail::Invoke(detail::Kind::Field, name_, JavaObject(), field, {}));
  }
  /// Creates an object of the class with the constructor that takes these arguments.
  template <class... A>
  Result<JavaObject> New(A&&... args) const {
    return detail::FromValue<JavaObject>(
        name_ + ".<init>",
        detail::Invoke(detail::Kind::New, name_, JavaObject(), "<init>", {detail::ToValue(std::forward<A>(args))...}));
  }

 private:
  std::string name_;
};

template <class R, class... A>
Result<R> JavaObject::Call(const std::string& method, A&&... args) const {
  return detail::FromValue<R>(
      className() + "." + method,
      detail::Invoke(detail::Kind::Instance, className(), *this, method, {detail::ToValue(std::forward<A>(args))...}));
}

template <class R, class... A>
Result<R> JavaObject::CallStatic(const std::string& method, A&&... args) const {
  return JavaClass(className()).CallStatic<R>(method, std::forward<A>(args)...);
}

template <class R>
Result<R> JavaObject::GetStatic(const std::string& field) const {
  return JavaClass(className()).GetStatic<R>(field);
}

}  // namespace engine::java
