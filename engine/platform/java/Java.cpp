/*
 * Answers calls to Java classes with C++ plug-ins looked up by class name. The typed templates of
 * the header end in detail::Invoke, which rejects the call off Android, traces it, and passes it
 * to Bridge::Dispatch. Dispatch finds the plug-in in the one shared registry, packs the arguments
 * into a Call and runs the stored function for that kind of access. Every failure travels back as
 * a Result carrying Java exception text or a bridge message, and is traced like a value once the
 * call has passed the platform test.
 */
#include "engine/platform/java/Java.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/java/SimulatedDevice.h"

namespace engine::java {
namespace {

struct Registry {
  std::map<std::string, std::shared_ptr<Plugin>> plugins;
  bool defaultsDone = false;
};

// The registry fills itself on first access, so a lookup finds the default plug-ins without any
// start-up call.
Registry& registry() {
  static Registry r;
  if (!r.defaultsDone) {
    r.defaultsDone = true;  // before registering: the simulated device registers through us
    RegisterDefaultPlugins();
  }
  return r;
}

const char* KindName(detail::Kind kind) {
  switch (kind) {
    case detail::Kind::Static: return "static";
    case detail::Kind::Instance: return "instance";
    case detail::Kind::Field: return "field";
    case detail::Kind::New: return "new";
  }
  return "static";
}

// Gives the trace form of a value. An object appears only as its class in angle brackets, such as
// "<java.io.File>", because its state is a std::any that cannot be written out.
nlohmann::ordered_json ToJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> nlohmann::ordered_json {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::nullptr_t>)
          return nullptr;
        else if constexpr (std::is_same_v<X, JavaObject>)
          return x.isNull() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json("<" + x.className() + ">");
        else
          return x;
      },
      static_cast<const Value::variant&>(v));
}

void TraceCall(detail::Kind kind, const std::string& className, const std::string& member,
               const std::vector<Value>& args) {
  // Leaves before any argument is converted, so calls cost no JSON work while tracing is off.
  if (!Trace::enabled()) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& a : args) list.push_back(ToJson(a));
  Trace::Emit("plugin_call", {{"class", className}, {"method", member}, {"kind", KindName(kind)}, {"args", list}});
}

void TraceAnswer(const std::string& className, const std::string& member, const Result<Value>& r) {
  if (!Trace::enabled()) return;
  nlohmann::ordered_json e = {{"class", className}, {"method", member}};
  if (r)
    e["result"] = ToJson(r.value());
  else
    e["error"] = r.error();
  Trace::Emit("plugin_answer", std::move(e));
}

}  // namespace

// ---- values and objects ----

JavaObject JavaObject::Make(std::string className, std::any state) {
  JavaObject o;
  // The state sits behind a shared_ptr, so a change made through one handle is seen by every copy
  // of it.
  o.instance_ = std::make_shared<Instance>(Instance{std::move(className), std::move(state)});
  return o;
}

const std::string& JavaObject::className() const {
  // The result is a reference, so the null handle needs a string that outlives the call.
  static const std::string kNone;
  return instance_ ? instance_->className : kNone;
}

// Null has two forms here: the nullptr alternative, and a JavaObject whose handle is empty.
bool Value::isNull() const {
  if (std::holds_alternative<std::nullptr_t>(*this)) return true;
  auto* o = std::get_if<JavaObject>(this);
  return o && o->isNull();
}

std::string Value::TypeName() const {
  // The numbers are the positions of the alternatives in Value's variant, from nullptr_t at 0 to
  // JavaObject at 7, which falls to the default. Reordering that list means reordering these
  // cases.
  switch (index()) {
    case 0: return "null";
    case 1: return "boolean";
    case 2: return "int";
    case 3: return "long";
    case 4: return "float";
    case 5: return "double";
    case 6: return "String";
    default: {
      const auto& o = std::get<JavaObject>(*this);
      return o.isNull() ? "null" : o.className();
    }
  }
}

const Value& Call::arg(size_t i) const {
  static const Value kNull;
  return i < args.size() ? args[i] : kNull;
}

std::optional<std::string> Call::StringArg(size_t i) const {
  const Value& v = arg(i);
  // An argument that was not passed also lands here, since arg() answers null past the end: with
  // one argument, StringArg(1) is an empty string, not nullopt.
  if (v.isNull()) return std::string();
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

std::optional<bool> Call::BoolArg(size_t i) const {
  // Unlike StringArg, null gets no default: a null or absent argument gives nullopt.
  if (auto* b = std::get_if<bool>(&arg(i))) return *b;
  return std::nullopt;
}

Failure Call::BadArgument(const std::string& why) const {
  return Failure{"java.lang.IllegalArgumentException: " + className + "." + member + ": " + why};
}

// ---- plug-ins ----

Plugin::Plugin(std::string className) : className_(std::move(className)) {
  constructor_ = [](const Call& call) -> Result<Value> { return Value(JavaObject::Make(call.className)); };
}

Plugin& Plugin::Static(const std::string& name, Method method) {
  statics_[name] = std::move(method);
  return *this;
}

Plugin& Plugin::Instance(const std::string& name, Method method) {
  methods_[name] = std::move(method);
  return *this;
}

Plugin& Plugin::StaticField(const std::string& name, std::function<Result<Value>()> read) {
  fields_[name] = std::move(read);
  return *this;
}

Plugin& Plugin::Constructor(Method construct) {
  constructor_ = std::move(construct);
  return *this;
}

std::shared_ptr<Plugin> RegisterPlugin(std::shared_ptr<Plugin> plugin) {
  if (!plugin) return nullptr;
  // operator[] creates an empty slot for a new name, so `previous` is then null, which tells the
  // caller that nothing was replaced.
  auto& slot = registry().plugins[plugin->className()];
  auto previous = std::move(slot);
  slot = std::move(plugin);
  return previous;
}

std::shared_ptr<Plugin> FindPlugin(const std::string& className) {
  auto& plugins = registry().plugins;
  auto it = plugins.find(className);
  return it == plugins.end() ? nullptr : it->second;
}

void RemovePlugin(const std::string& className) { registry().plugins.erase(className); }

void ResetPlugins() {
  // The clear also drops plug-ins that a live ScopedPlugin registered; its destructor will still
  // put back or remove its class afterwards.
  registry().plugins.clear();
  RegisterDefaultPlugins();
}

ScopedPlugin::ScopedPlugin(std::shared_ptr<Plugin> plugin) : plugin_(std::move(plugin)) {
  if (!plugin_) return;
  className_ = plugin_->className();
  previous_ = RegisterPlugin(plugin_);
}

// Scopes on the same class must end in reverse order. If A is registered, then B, B remembers A;
// were A to end first, B's end would register A again.
ScopedPlugin::~ScopedPlugin() {
  if (!plugin_) return;
  if (previous_)
    RegisterPlugin(previous_);
  else
    RemovePlugin(className_);
}

void SendMessageToGame(const std::string& objectName, const std::string& method, const std::string& text) {
  Trace::Emit("plugin_answer", {{"object", objectName}, {"method", method}, {"text", text}});
  Engine::SendMessage(objectName, method, text);
}

// ---- calls ----

struct Bridge {
  // Runs a copy of the method, so that a plug-in may replace its own methods while one runs.
  static Result<Value> CallMethod(const std::map<std::string, Method>& methods, const char* what, const Call& call) {
    auto it = methods.find(call.member);
    if (it == methods.end())
      return Failure{"java.lang.NoSuchMethodError: no " + std::string(what) + call.member + " in " + call.className};
    Method m = it->second;
    return m(call);
  }

  static Result<Value> Dispatch(detail::Kind kind, const std::string& className, const JavaObject& self,
                                const std::string& member, std::vector<Value> args) {
    using detail::Kind;
    // Tested before the lookup, because a null object has an empty class name and would otherwise
    // be reported as a missing class.
    if (kind == Kind::Instance && self.isNull())
      return Failure{"java.lang.NullPointerException: " + member + " called on a null object"};
    std::shared_ptr<Plugin> plugin = FindPlugin(className);  // kept alive while it runs
    if (!plugin) return Failure{"java.lang.ClassNotFoundException: " + className};
    Call call{className, member, self, std::move(args)};
    switch (kind) {
      case Kind::Static: return CallMethod(plugin->statics_, "static method ", call);
      case Kind::Instance: return CallMethod(plugin->methods_, "method ", call);
      case Kind::Field: {
        auto it = plugin->fields_.find(member);
        if (it == plugin->fields_.end())
          return Failure{"java.lang.NoSuchFieldError: no static field " + member + " in " + className};
        // Copied before it runs, like the methods, so that the reader may replace its own field.
        auto read = it->second;
        return read();
      }
      case Kind::New: {
        Method m = plugin->constructor_;
        Result<Value> r = m(call);
        // A constructor that succeeds with a plain value, such as an int or a string, is turned
        // into a failure here, so New never hands one on.
        if (r && !std::holds_alternative<JavaObject>(r.value()))
          return Failure{"java.lang.InstantiationException: " + className};
        return r;
      }
    }
    return Failure{"java.lang.Error: unknown call kind"};
  }
};

namespace detail {
Result<Value> Invoke(Kind kind, const std::string& className, const JavaObject& self, const std::string& member,
                     std::vector<Value> args) {
  // Comes before the tracing, so a call on another platform leaves a log line but no "plugin_call"
  // or "plugin_answer".
  if (Application::platform() != RuntimePlatform::Android) {
    Log::Info("java: no Java bridge on this platform; " + className + "." + member + " was not called");
    return Failure{"java: no Java bridge on this platform"};
  }
  // The call is traced before Dispatch because the arguments are moved away on the next line.
  // Calls that the plug-in makes in turn are traced between this entry and its answer.
  TraceCall(kind, className, member, args);
  Result<Value> r = Bridge::Dispatch(kind, className, self, member, std::move(args));
  TraceAnswer(className, member, r);
  return r;
}
}  // namespace detail

}  // namespace engine::java
