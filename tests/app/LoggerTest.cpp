/*
 * Checks the logger's two outputs: the on-screen text, a bounded buffer read through Text, and the
 * log lines seen by LogCapture, which name the calling type and method. The buffer and the enable
 * switch are static, so tests that change them clear or restore them for the next one.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/Logger.h"
#include "support/LogCapture.h"

namespace {

// Gives the log call a known type and method name to report.
struct Probe {
    static void Method() { Logger::LogWarning("hello"); }
};

TEST(Logger, ScreenTextKeepsTheLast256KiBFromALineStart) {
    Logger::Clear();
    const std::string line(1000, 'x');
    // Each line takes 1001 characters plus its digits, 401,490 in total, so the oldest lines must
    // be dropped. Trimming to a line start can lose up to one more line of at most 1004
    // characters, hence the margin of 1100.
    for (int i = 0; i < 400; ++i) Logger::LogUI(std::to_string(i) + line);
    const std::string text = Logger::Text();
    EXPECT_LE(text.size(), Logger::kMaxText);
    EXPECT_GT(text.size(), Logger::kMaxText - 1100);
    EXPECT_EQ(text.front(), '\n');  // cut where a line starts
    EXPECT_NE(text.find("\n399x"), std::string::npos);
    EXPECT_EQ(text.find("\n0x"), std::string::npos);
    Logger::Clear();
}

TEST(Logger, DisabledLoggerWritesNothing) {
    Logger::Clear();
    LogCapture log;
    Logger::EnableLogger = false;
    Logger::LogUI("hidden");
    Logger::Log("hidden");
    // The switch is process-wide, so it goes back on before anything is checked.
    Logger::EnableLogger = true;
    EXPECT_TRUE(Logger::Text().empty());
    EXPECT_FALSE(log.Has("hidden"));
    Logger::LogUI("shown");
    EXPECT_EQ(Logger::Text(), "\nshown");
    Logger::Clear();
}

TEST(Logger, TypedLinesNameTheCallingTypeAndMethod) {
    LogCapture log;
    Probe::Method();
    EXPECT_TRUE(log.Has("   Warning:---->   Type:[ Probe ]--->  Method:[ Method ]--->  Message:[ hello ]"))
        << (log.Texts().empty() ? "" : log.Texts().back());
    // Only the innermost type is kept, without namespace or outer class. A free function has no
    // type.
    const struct {
        const char* sig;
        const char* type;
        const char* method;
    } cases[] = {
        {"void Foo::Bar(int)", "Foo", "Bar"},
        {"static void ns::Outer::Inner::Run()", "Inner", "Run"},
        {"int main()", "", "main"},
    };
    for (const auto& c : cases) {
        std::string type, method;
        Logger::SplitFunctionName(c.sig, type, method);
        EXPECT_EQ(type, c.type) << c.sig;
        EXPECT_EQ(method, c.method) << c.sig;
    }
}

TEST(Logger, FormattedVariantsTakePositionalArguments) {
    LogCapture log;
    Logger::LogErrorFormat("ip:{0} , port:{1}", "127.0.0.1", 6100);
    // The TEST macro generates a class with this name, and its body is the caller.
    EXPECT_TRUE(log.Has("Error:---->   Type:[ Logger_FormattedVariantsTakePositionalArguments_Test ]"));
    EXPECT_TRUE(log.Has("Message:[ ip:127.0.0.1 , port:6100 ]"));
    Logger::LogFormat("broken {", 1);  // a bad format is logged as it stands
    EXPECT_TRUE(log.Has("Message:[ broken { ]"));
}

}  // namespace
