// A small stand-in for libFuzzer where the compiler has no fuzzer runtime: it
// runs LLVMFuzzerTestOneInput on every corpus file, then on random mutations
// of them (bit flips, byte edits, copies, splices, dictionary words) without
// coverage feedback. It takes the libFuzzer flags scripts/fuzz passes:
//   driver [-runs=N] [-max_total_time=S] [-timeout=S] [-max_len=N] [-seed=N]
//          [-dict=FILE] [-artifact_prefix=P] CORPUS_DIR...
// A crash or sanitizer report writes the input to <prefix>crash and aborts;
// an input running past the timeout writes <prefix>timeout and aborts.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The input being run, for the signal handlers (which may only call async-signal-safe functions).
const std::string* current = nullptr;
// Built in main before the handlers are installed, so that a handler only reads them and has
// nothing to allocate.
std::string crashPath, timeoutPath;

void Dump(const std::string& path, const char* what) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0 && current) {
    if (::write(fd, current->data(), current->size()) < 0) {}
    ::close(fd);
  }
  const char* msg = "mutate_driver: input written to ";
  if (::write(2, msg, std::strlen(msg)) < 0 || ::write(2, path.data(), path.size()) < 0 || ::write(2, " (", 2) < 0 ||
      ::write(2, what, std::strlen(what)) < 0 || ::write(2, ")\n", 2) < 0) {}
}

// Restoring the default action and raising the signal again makes the process die of the original
// signal, so whoever started it sees the true cause in the exit status.
void OnCrash(int sig) {
  Dump(crashPath, "crash");
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Leaves through _exit, because exit would run atexit functions and static destructors, which must
// not run inside a signal handler.
void OnTimeout(int) {
  Dump(timeoutPath, "timeout");
  ::_exit(70);
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// libFuzzer dictionary lines: name="value" or "value", with \\, \" and \xNN escapes.
std::vector<std::string> ReadDictionary(const std::string& path) {
  std::vector<std::string> words;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    // Taking the first and the last quote keeps escaped quotes inside the value and drops any name
    // before it.
    const size_t open = line.find('"'), close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string word;
    for (size_t i = open + 1; i < close; ++i) {
      // A backslash right before the closing quote has nothing to escape and is kept as it is.
      if (line[i] != '\\' || i + 1 >= close) {
        word += line[i];
      } else if (line[i + 1] == 'x' && i + 3 < close) {
        word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        // Lands on the second hex digit, and the loop's own step then moves past it: \x41 takes
        // four characters and adds the one byte 'A'.
        i += 3;
      } else {
        word += line[++i];
      }
    }
    words.push_back(word);
  }
  return words;
}

// Leaves value untouched when the name does not match, so main can try one flag after another with
// the same string.
bool Flag(const char* arg, const char* name, std::string& value) {
  const size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  value = arg + n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A negative runs means no limit on the count and a maxTotal of 0 no limit on time. With both
  // left so, only the corpus is run.
  long runs = -1, maxTotal = 0, timeout = 10, maxLen = 4096;
  unsigned seed = std::random_device{}();
  std::string dict, prefix = "./", value;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    if (Flag(argv[i], "-runs=", value)) runs = std::stol(value);
    else if (Flag(argv[i], "-max_total_time=", value)) maxTotal = std::stol(value);
    else if (Flag(argv[i], "-timeout=", value)) timeout = std::stol(value);
    else if (Flag(argv[i], "-max_len=", value)) maxLen = std::stol(value);
    else if (Flag(argv[i], "-seed=", value)) seed = static_cast<unsigned>(std::stoul(value));
    else if (Flag(argv[i], "-dict=", value)) dict = value;
    else if (Flag(argv[i], "-artifact_prefix=", value)) prefix = value;
    else if (argv[i][0] == '-') std::fprintf(stderr, "mutate_driver: ignoring %s\n", argv[i]);
    else dirs.push_back(argv[i]);
  }
  crashPath = prefix + "crash";
  timeoutPath = prefix + "timeout";
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, OnCrash);
  ::signal(SIGALRM, OnTimeout);

  std::vector<std::string> corpus;
  for (const std::string& d : dirs) {
    // With the error code, a corpus directory that cannot be opened yields no entries instead of
    // throwing.
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(d, ec))
      if (e.is_regular_file()) corpus.push_back(ReadFile(e.path()));
  }
  // The mutation loop always picks a starting input, so the corpus must hold at least one, even if
  // empty.
  if (corpus.empty()) corpus.push_back("");
  const std::vector<std::string> words = dict.empty() ? std::vector<std::string>{} : ReadDictionary(dict);
  std::printf("mutate_driver: %zu inputs, %zu dictionary words, seed %u\n", corpus.size(), words.size(), seed);

  std::mt19937 rng(seed);
  // Gives a number from 0 to n - 1. Zero is handled apart, since n - 1 would wrap round to the
  // largest size_t.
  auto below = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : size_t{0}; };
  auto run = [&](const std::string& input) {
    // Only the address is kept, so the input must stay alive and unchanged until the run ends.
    current = &input;
    ::alarm(static_cast<unsigned>(timeout));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ::alarm(0);
    current = nullptr;
  };
  // Corpus files run first and unchanged; they count towards neither the run limit nor the time
  // limit, whose clock starts afterwards.
  for (const std::string& input : corpus) run(input);

  const auto start = std::chrono::steady_clock::now();
  long done = 0;
  for (; runs < 0 || done < runs; ++done) {
    if (maxTotal > 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(maxTotal)) break;
    if (runs < 0 && maxTotal <= 0) break;
    std::string s = corpus[below(corpus.size())];
    const size_t edits = 1 + below(4);
    for (size_t e = 0; e < edits; ++e) {
      // Ranges over 0 to the size inclusive, so text can also be added at the end, and insert,
      // erase and substr accept it even for an empty string.
      const size_t at = below(s.size() + 1);
      switch (below(8)) {
        case 0:
          // Flips a single bit: 0x41 with bit 1 chosen becomes 0x43.
          if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1u << below(8));
          break;
        case 1:
          if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
          break;
        case 2:
          s.insert(at, 1, static_cast<char>(below(256)));
          break;
        case 3:
          s.erase(at, 1 + below(16));
          break;
        case 4: {  // copy a piece of itself elsewhere
          const size_t from = below(s.size() + 1);
          // substr makes a separate copy first, so inserting into the same string does not disturb
          // its source.
          s.insert(at, s.substr(from, 1 + below(32)));
          break;
        }
        case 5: {  // splice with another input
          const std::string& other = corpus[below(corpus.size())];
          // Joins the head of this input to a tail of the other. Since s is a copy, the corpus
          // itself stays unchanged.
          s = s.substr(0, at) + other.substr(below(other.size() + 1));
          break;
        }
        case 6:
          if (!words.empty()) s.insert(at, words[below(words.size())]);
          break;
        default: {  // an interesting number
          static const char* numbers[] = {"0", "-1", "2147483647", "-2147483648", "4294967296", "1e39", "-0",
                                          "18446744073709551615", "9223372036854775808", "1e-45", "255", "256"};
          s.insert(at, numbers[below(std::size(numbers))]);
          break;
        }
      }
    }
    // The cap applies once all edits are made, so an input may outgrow it in between.
    if (s.size() > static_cast<size_t>(maxLen)) s.resize(static_cast<size_t>(maxLen));
    run(s);
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("mutate_driver: Done %ld runs in %.0f second(s)\n", done, secs);
  return 0;
}
