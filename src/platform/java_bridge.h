#pragma once
// The phone platform's Java bridge: Java classes, fields, method calls and object creation, as the
// device helpers need them. The bridge exists only on Android; on the desktop Java() is null, and
// tests install a fake.
//
// Ownership: every JavaRef a call returns is a reference the caller holds and must give back with
// Release, also when a later call throws; JavaLocal does that. A null JavaRef is Java's null.
// Failures inside Java (a missing class, field or method, a null target, a Java exception) are thrown
// as JavaException. Main thread only.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bq {

struct JavaRef {
  uint64_t id = 0;  // 0 is Java's null
  explicit operator bool() const { return id != 0; }
  bool operator==(const JavaRef&) const = default;
};

class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaBridge {
 public:
  virtual ~JavaBridge() = default;

  // The class object of a fully qualified class name ("android.graphics.Rect").
  virtual JavaRef FindClass(const std::string& className) = 0;
  // An object-valued static field of a class.
  virtual JavaRef GetStaticField(JavaRef javaClass, const std::string& field) = 0;
  // An object-valued field of an object.
  virtual JavaRef GetField(JavaRef object, const std::string& field) = 0;
  // Calls an instance method with these arguments (none or one here); a void method answers null.
  virtual JavaRef CallObject(JavaRef target, const std::string& method, const std::vector<JavaRef>& args) = 0;
  // Calls an instance method that returns a Java int.
  virtual int32_t CallInt(JavaRef target, const std::string& method, const std::vector<JavaRef>& args) = 0;
  // Constructs an object of the class with these constructor arguments.
  virtual JavaRef NewObject(const std::string& className, const std::vector<JavaRef>& args) = 0;
  // Gives a reference back; a no-op for null. Never throws.
  virtual void Release(JavaRef ref) noexcept = 0;
};

// The current engine's bridge (Engine::java), or null where there is no Java (the desktop).
JavaBridge* Java();
// Installs a bridge in the current engine (the caller keeps ownership); null removes it again.
void SetJavaBridgeForTests(JavaBridge* bridge);

// Holds one reference and releases it when it goes out of scope, whether by return or by exception.
class JavaLocal {
 public:
  JavaLocal(JavaBridge& bridge, JavaRef ref) : bridge_(&bridge), ref_(ref) {}
  ~JavaLocal() { bridge_->Release(ref_); }
  JavaLocal(const JavaLocal&) = delete;
  JavaLocal& operator=(const JavaLocal&) = delete;

  JavaRef get() const { return ref_; }
  explicit operator bool() const { return static_cast<bool>(ref_); }

 private:
  JavaBridge* bridge_;
  JavaRef ref_;
};

// The engine's side of Java: the player class and the activity field that holds the player object.
namespace JavaPlayer {
inline constexpr const char* kPlayerClass = "org.bramblequay.engine.GamePlayer";
inline constexpr const char* kCurrentActivityField = "currentActivity";
inline constexpr const char* kActivityPlayerField = "mGamePlayer";
}  // namespace JavaPlayer

}  // namespace bq
