// The response collector of the HTTP readers, fed by a real libcurl transfer of a local file that
// arrives in several pieces.
#include <gtest/gtest.h>

#include "core/net/CurlBody.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using qv::CurlBody;

// A file of `size` bytes in a fresh folder, read through file:// (curl hands it over in pieces
// of at most 16 KiB).
class CurlBodyTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        path_ = std::filesystem::temp_directory_path() / ("qv-curlbody-" + std::to_string(::getpid()));
        std::string content;
        for (std::size_t i = 0; i < size; ++i) content.push_back(static_cast<char>('a' + i % 26));
        std::ofstream(path_, std::ios::binary) << content;
        content_ = content;
    }
    void TearDown() override { std::filesystem::remove(path_); }

    CURLcode fetch(CurlBody& body) const {
        CURL* easy = curl_easy_init();
        const std::string url = "file://" + path_.string();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        body.collectFrom(easy);
        const CURLcode code = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        return code;
    }

    static constexpr std::size_t size = 40000;
    std::filesystem::path path_;
    std::string content_;
};

TEST_F(CurlBodyTransfer, TakesAnAnswerUpToTheLimitWhole) {
    CurlBody body(size);
    ASSERT_EQ(fetch(body), CURLE_OK);
    EXPECT_FALSE(body.tooLarge);
    EXPECT_EQ(body.text, content_);
}

TEST_F(CurlBodyTransfer, OneByteOverTheLimitEndsTheTransfer) {
    CurlBody body(size - 1);
    EXPECT_EQ(fetch(body), CURLE_WRITE_ERROR);
    EXPECT_TRUE(body.tooLarge);
    EXPECT_LT(body.text.size(), size);
    EXPECT_EQ(body.text, content_.substr(0, body.text.size()));  // what came before the cut, in order
}

}  // namespace
