#pragma once
// A small Java world for bridge tests. Objects live in the fake and are reached through references
// that it hands out one per call and counts, so a test can check that every reference was released.
// Any call can be made to throw a JavaException, and calls on null or on released references throw as
// a real bridge would.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/java_bridge.h"

namespace bq::testing {

class FakeJavaBridge final : public JavaBridge {
 public:
  using ObjectId = int;  // 0 is null
  struct Object {
    Object(std::string cls = "") : className(std::move(cls)) {}
    std::string className;
    std::map<std::string, ObjectId> fields;           // object fields, and static fields of a class
    std::map<std::string, ObjectId> objectMethods;    // no-argument methods answering an object
    std::map<std::string, int32_t> intMethods;        // no-argument methods answering an int
    // Methods taking one object, answering null (getWindowVisibleDisplayFrame fills its argument).
    std::map<std::string, std::function<void(Object& arg)>> argMethods;
  };

  // Calls made, as "Kind name" ("FindClass org.x.Y", "CallInt height", ...).
  std::vector<std::string> calls;
  // A call whose name (class, field or method) equals this throws.
  std::string throwOn;
  int badReleases = 0;  // releases of a reference that was not out

  ObjectId Add(Object object) {
    objects_.push_back(std::move(object));
    return static_cast<ObjectId>(objects_.size());
  }
  // Makes className findable; its class object holds the static fields.
  ObjectId AddClass(const std::string& className) {
    const ObjectId id = Add({"java.lang.Class"});
    classes_[className] = id;
    return id;
  }
  Object& object(ObjectId id) { return objects_.at(static_cast<size_t>(id - 1)); }
  // References handed out and not yet released.
  size_t outstanding() const { return refs_.size(); }

  JavaRef FindClass(const std::string& className) override {
    Enter("FindClass", className);
    auto it = classes_.find(className);
    if (it == classes_.end()) throw JavaException("java.lang.ClassNotFoundException: " + className);
    return Hand(it->second);
  }
  JavaRef GetStaticField(JavaRef javaClass, const std::string& field) override {
    Enter("GetStaticField", field);
    return Hand(Field(Target(javaClass), field));
  }
  JavaRef GetField(JavaRef object, const std::string& field) override {
    Enter("GetField", field);
    return Hand(Field(Target(object), field));
  }
  JavaRef CallObject(JavaRef target, const std::string& method, const std::vector<JavaRef>& args) override {
    Enter("CallObject", method);
    Object& t = Target(target);
    if (args.size() == 1) {
      auto it = t.argMethods.find(method);
      if (it == t.argMethods.end()) throw JavaException("java.lang.NoSuchMethodError: " + method);
      it->second(Target(args[0]));
      return {};
    }
    auto it = t.objectMethods.find(method);
    if (it == t.objectMethods.end() || !args.empty()) throw JavaException("java.lang.NoSuchMethodError: " + method);
    return Hand(it->second);
  }
  int32_t CallInt(JavaRef target, const std::string& method, const std::vector<JavaRef>& args) override {
    Enter("CallInt", method);
    Object& t = Target(target);
    auto it = t.intMethods.find(method);
    if (it == t.intMethods.end() || !args.empty()) throw JavaException("java.lang.NoSuchMethodError: " + method);
    return it->second;
  }
  JavaRef NewObject(const std::string& className, const std::vector<JavaRef>& args) override {
    Enter("NewObject", className);
    if (!args.empty()) throw JavaException("java.lang.NoSuchMethodError: <init> of " + className);
    if (onNew) return Hand(Add(onNew(className)));
    return Hand(Add({className}));
  }
  void Release(JavaRef ref) noexcept override {
    if (!ref) return;
    if (refs_.erase(ref.id) == 0) ++badReleases;
  }

  // Builds the objects NewObject makes (default: a blank object of the class).
  std::function<Object(const std::string& className)> onNew;

 private:
  void Enter(const char* kind, const std::string& name) {
    calls.push_back(std::string(kind) + " " + name);
    if (!throwOn.empty() && name == throwOn) throw JavaException("java.lang.RuntimeException: injected in " + name);
  }
  Object& Target(JavaRef ref) {
    if (!ref) throw JavaException("java.lang.NullPointerException");
    auto it = refs_.find(ref.id);
    if (it == refs_.end()) throw JavaException("invalid reference (released or never handed out)");
    return object(it->second);
  }
  static ObjectId Field(const Object& o, const std::string& field) {
    auto it = o.fields.find(field);
    if (it == o.fields.end()) throw JavaException("java.lang.NoSuchFieldError: " + field);
    return it->second;
  }
  JavaRef Hand(ObjectId id) {
    if (id == 0) return {};
    const uint64_t ref = nextRef_++;
    refs_[ref] = id;
    return {ref};
  }

  std::vector<Object> objects_;
  std::map<std::string, ObjectId> classes_;
  std::map<uint64_t, ObjectId> refs_;
  uint64_t nextRef_ = 1;
};

}  // namespace bq::testing
