// Many host threads at once: eight call builders and validators without pause while a
// ninth closes and reopens the session every 2 ms. Every answer must be a whole line or
// one of the messages the moment allows; run under ThreadSanitizer (preset "tsan") this
// also shows that the session is only ever touched under the library's lock.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library.hpp"

namespace boundary_test {
namespace {

using namespace std::chrono_literals;

// The main thread sleeps this long before raising `stop`. With the closer sleeping 2 ms per cycle,
// that allows at most about 2000 restarts, far above the 10 the test demands.
constexpr auto kRunTime = 4s;
// Each worker owns its own Worker with its own buffers, so the only thing the eight threads share
// is the library's session, plus the counters and `bad` after joining.
constexpr int kWorkers = 8;

// Every builder accepts this answer, because the closer can catch a round between its
// Finaliza_SIntegra and Inicia_SIntegra calls.
const std::string kNotStarted = "-0   Fun\xE7\xE3o Inicia_Sintegra n\xE3o chamada";
// Accepted from Registro10 because all workers write into one session and each calls Registro10 in
// every round.
const std::string kSecond10 =
    "-15  S\xF3 deve haver 1(um) Registro10 no arquivo do Sintegra :: Fun\xE7\xE3o Registro10 chamada mais de 1(uma) vez";
// Matched only as a prefix by `answer`, so whatever follows the final text may vary. The date it
// quotes is the r50_ date 15012013 written as 20130115.
const std::string kOutOfPeriod =
    "-8   Data de Emiss\xE3o/Recebimento Inv\xE1lida (AAAAMMDD) :: A Data est\xE1 fora do per\xEDodo indicado no "
    "Registro10 :: Data: 20130115 Per\xEDodo: ";
// Compared whole, trailing spaces included, against the Registro90 answer.
const std::string kNoTaxpayer = "-2   Inscri\xE7\xE3o Estadual Inv\xE1lida ::               ";
const std::string kSecondE00 =
    "-2   S\xF3 deve haver 1(um) RegistroE00 no arquivo do Sintegra :: Fun\xE7\xE3o RegistroE00 chamada mais de 1(uma) vez";
const std::string kSecondEAD =
    "-1   S\xF3 deve haver 1(um) RegistroEAD no arquivo do Sintegra :: Fun\xE7\xE3o RegistroEAD chamada mais de 1(uma) vez";
// Builds the refusal text with the builder's own name inserted, so RegistroE13 and RegistroEAD
// each expect a different string.
std::string before_e00(std::string_view builder) {
  return "-99  RegistroE00 n\xE3o informado :: Fun\xE7\xE3o " + std::string(builder) + " chamada antes da RegistroE00";
}

// An answer counts as a line only if it has the exact length and starts with the type. A 126-byte
// answer starting with "10" passes for Registro10, while the refusal texts, which all begin with
// '-', never do.
bool is_line(const std::string& r, std::string_view type, std::size_t length) {
  return r.size() == length && r.compare(0, type.size(), type) == 0;
}

// A UTF-16 line of the Latin-1 range as its Windows-1252 bytes.
std::string narrow(const std::u16string& w) {
  // Keeps only the low byte of each code unit, so the result is right only for units up to 0xFF.
  // The byte comparison with the 8-bit messages depends on that.
  std::string s;
  for (char16_t c : w) s.push_back(static_cast<char>(c));
  return s;
}

// Holds one thread's fixed inputs and reused output buffers, so a round allocates little apart
// from the Wide answers and the strings built for comparison.
class Worker {
 public:
  // One round of calls; the text of every answer no moment allows goes to `bad`.
  void round(std::vector<std::string>& bad, std::atomic<long>& lines) {
    // A whole line only bumps the shared atomic counter. Any other answer must equal one of
    // `known`, or start with kOutOfPeriod when that is among them; anything else is recorded with
    // the builder's name.
    auto answer = [&](const char* what, const std::string& r, bool line, std::initializer_list<std::string_view> known) {
      if (line) {
        ++lines;
        return;
      }
      for (std::string_view k : known)
        if (r == k || (k == kOutOfPeriod && r.rfind(kOutOfPeriod, 0) == 0)) return;
      bad.push_back(std::string(what) + ": " + r);
    };

    // `out_` is reused by every 8-bit builder, so each answer must be checked before the next
    // builder call overwrites it.
    ESC(Registro10)(out_.ptr(), r10_[0].ptr(), r10_[1].ptr(), r10_[2].ptr(), r10_[3].ptr(), r10_[4].ptr(),
                    r10_[5].ptr(), r10_[6].ptr(), r10_[7].ptr(), r10_[8].ptr(), r10_[9].ptr(), r10_[10].ptr());
    answer("Registro10", out_.str(), is_line(out_.str(), "10", 126), {kNotStarted, kSecond10});

    ESC(Registro50)(out_.ptr(), r50_[0].ptr(), r50_[1].ptr(), r50_[2].ptr(), r50_[3].ptr(), r50_[4].ptr(),
                    r50_[5].ptr(), r50_[6].ptr(), r50_[7].ptr(), r50_[8].ptr(), r50_[9].ptr(), r50_[10].ptr(),
                    r50_[11].ptr(), r50_[12].ptr(), r50_[13].ptr(), r50_[14].ptr(), r50_[15].ptr());
    answer("Registro50", out_.str(), is_line(out_.str(), "50", 126), {kNotStarted, kOutOfPeriod});

    ESC(Registro90)(out_.ptr(), 0);
    answer("Registro90", out_.str(), is_line(out_.str(), "90", 126), {kNotStarted, kNoTaxpayer});

    // RegistroE00 answers in UTF-16 through its own Wide buffer. Its answer is narrowed so it can
    // be compared with the same 8-bit messages.
    Wide e00;
    ESC(RegistroE00)(e00.out(), e00_[0].ptr(), e00_[1].ptr(), e00_[2].ptr(), e00_[3].ptr(), e00_[4].ptr(),
                     e00_[5].ptr(), e00_[6].ptr(), e00_[7].ptr(), e00_[8].ptr(), e00_[9].ptr(), e00_[10].ptr(),
                     e00_[11].ptr(), e00_[12].ptr(), e00_[13].ptr(), e00_[14].ptr(), e00_[15].ptr());
    std::string e = narrow(e00.str());
    answer("RegistroE00", e, is_line(e, "E00", 297), {kNotStarted, kSecondE00});

    ESC(RegistroE13)(out_.ptr(), e13_[0].ptr(), e13_[1].ptr(), e13_[2].ptr(), e13_[3].ptr(), e13_[4].ptr(),
                     e13_[5].ptr(), e13_[6].ptr());
    // Refused for lack of an E00 when a restart lands between this worker's RegistroE00 and
    // RegistroE13 calls.
    answer("RegistroE13", out_.str(), is_line(out_.str(), "E13", 72), {kNotStarted, before_e00("RegistroE13")});

    ESC(RegistroEAD)(out_.ptr());
    // RegistroEAD can meet a fresh session, one with no E00 yet, or one where another thread
    // already gave an EAD.
    answer("RegistroEAD", out_.str(), is_line(out_.str(), "EAD", 19),
           {kNotStarted, before_e00("RegistroEAD"), kSecondEAD});

    // Validators and formatting keep no state: their answers never change.
    if (ESC(Verifica_CPF)(cpf_.ptr()) != 1) bad.push_back("Verifica_CPF");
    if (ESC(Verifica_CNPJ)(wrong_cnpj_.ptr()) != 0) bad.push_back("Verifica_CNPJ");
    if (ESC(Verifica_InscEst)(ie_.get(), uf_.get()) != 1) bad.push_back("Verifica_InscEst");
    // Only an answer above 1 is recorded, so both 0 and 1 pass.
    if (ESC(Verifica_CFOP)(cfop_.ptr()) > 1) bad.push_back("Verifica_CFOP");
    Short amount("12.345,67");
    // FormatoNum rewrites `amount` in place. The digits of "12.345,67" are 1234567, seven digits,
    // and padding them on the left with six zeros gives the 13-character expectation.
    ESC(FormatoNum)(amount.ptr(), 255, 13);
    if (amount.str() != "0000001234567") bad.push_back("FormatoNum: " + amount.str());
    Wide digest;
    ESC(Calcula_Hash_MD5)(digest.out(), ie_.get());
    // Compared with the digest taken once on the main thread, so a digest that differs under
    // contention is caught.
    if (digest.str() != kDigest) bad.push_back("Calcula_Hash_MD5");
  }

  // Written by the test body before any thread is created, so every worker reads a finished value
  // without a lock.
  static inline std::u16string kDigest;  // of ie_, taken before the threads start

 private:
  Short out_;
  // The period here runs from 01012013 to 31012013, which holds the r50_ date 15012013.
  Short r10_[11] = {Short("11.222.333/0001-81"), Short("110.042.490.114"), Short("LOJA EXEMPLO LTDA"),
                    Short("SAO PAULO"), Short("SP"), Short("1133334444"), Short("01012013"),
                    Short("31012013"), Short("3"), Short("3"), Short("1")};
  Short r50_[16] = {Short("11222333000181"), Short("ISENTO"), Short("15012013"), Short("SP"), Short("01"),
                    Short("1"), Short("7"), Short("5102"), Short("P"), Short("100,00"), Short("100,00"),
                    Short("18,00"), Short("0"), Short("0"), Short("1800"), Short("N")};
  Short e00_[16] = {Short("BE091110100011234567"), Short("A"), Short("1"), Short("ECF-IF"), Short("BEMATECH"),
                    Short("MP-4000 TH FI"), Short("123"), Short("1"), Short("11.222.333/0001-81"),
                    Short("ISENTO"), Short("998877"), Short("SOFTWARE LTDA"), Short("PDV EXEMPLO"),
                    Short("1.02"), Short("LINHA UM"), Short("LINHA DOIS")};
  Short e13_[7] = {Short("BE091110100011234567"), Short("A"), Short("MP-4000 TH FI"), Short("1"), Short("31"),
                   Short("T18,00"), Short("1.234,56")};
  Short cpf_{"529.982.247-25"};
  Short wrong_cnpj_{"11222333000182"};
  Short cfop_{"5102"};
  Wide ie_{u"110042490114"};
  Wide uf_{u"SP"};
};

TEST(Threads, EveryAnswerWholeWhileTheSessionComesAndGoes) {
  {
    // Computed inside a block so the temporary buffers are gone before the threads start. An MD5
    // digest in hex is 32 characters.
    Wide d;
    Wide ie(u"110042490114");
    ESC(Calcula_Hash_MD5)(d.out(), ie.get());
    Worker::kDigest = d.str();
    ASSERT_EQ(Worker::kDigest.size(), 32u);
  }
  // Closing first means the run starts from a fresh session whatever earlier tests in the binary
  // left open.
  ESC(Finaliza_SIntegra)();
  ESC(Inicia_SIntegra)();

  std::atomic<bool> stop{false};
  std::atomic<long> rounds{0}, lines{0}, restarts{0};
  std::mutex lock;
  std::vector<std::string> bad;

  // Sleeps 2 ms and then closes and reopens the session, so workers keep meeting closed, fresh and
  // half-filled sessions.
  std::thread closer([&] {
    while (!stop) {
      std::this_thread::sleep_for(2ms);
      ESC(Finaliza_SIntegra)();
      ESC(Inicia_SIntegra)();
      ++restarts;
    }
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i)
    workers.emplace_back([&] {
      // Bad answers collect in a thread-local vector and are merged under `lock` only once, so the
      // busy loop never takes the test's own mutex.
      Worker w;
      std::vector<std::string> mine;
      while (!stop) {
        w.round(mine, lines);
        ++rounds;
      }
      std::lock_guard<std::mutex> hold(lock);
      bad.insert(bad.end(), mine.begin(), mine.end());
    });

  std::this_thread::sleep_for(kRunTime);
  // Workers and the closer notice `stop` only between rounds, so the joins wait for each to finish
  // its current round.
  stop = true;
  for (std::thread& t : workers) t.join();
  closer.join();
  // Leaves the library closed for any test that runs later in the binary.
  ESC(Finaliza_SIntegra)();

  // gtest evaluates the streamed message only on failure, so `bad.front()` is reached only when
  // `bad` is non-empty.
  EXPECT_TRUE(bad.empty()) << bad.size() << " unexpected answers, the first: " << bad.front();
  // On a loaded machine the closer may wait long for the lock; it must still get it.
  EXPECT_GT(restarts.load(), 10);
  // Makes sure some whole lines came out, so the test cannot pass on refusals alone.
  EXPECT_GT(lines.load(), 0);
  std::printf("%ld rounds of calls, %ld lines accepted, %ld session restarts\n", rounds.load(), lines.load(),
              restarts.load());
}

}  // namespace
}  // namespace boundary_test
