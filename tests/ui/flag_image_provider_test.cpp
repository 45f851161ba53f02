#include "ui/flag_image_provider.h"

#include <gtest/gtest.h>

#include <thread>

#include "flags/flag_image.h"

namespace ostrel {
namespace {

// Rows ask for the catalogue's own image: the one the headers carry, not a new decode.
TEST(FlagImageProvider, HandsOutTheCataloguesImage) {
    FlagImageProvider provider;
    QSize size;
    const QImage se = provider.requestImage(QStringLiteral("se"), &size, QSize());
    EXPECT_EQ(size, QSize(32, 24));
    EXPECT_EQ(se.cacheKey(), flag_for_code("se").cacheKey());
    EXPECT_EQ(provider.requestImage(QStringLiteral("se"), nullptr, QSize(8, 6)).cacheKey(), se.cacheKey());
}

TEST(FlagImageProvider, AKeyThatIsNoCodeHasNoImage) {
    FlagImageProvider provider;
    for (const char* key : {"atlantis", "", "zz", "../se"}) {
        QSize size(1, 1);
        EXPECT_TRUE(provider.requestImage(QString::fromUtf8(key), &size, QSize()).isNull()) << key;
        EXPECT_TRUE(size.isEmpty()) << key;
    }
}

// Off the UI thread the shared cache is left alone: the same pixels in an image of its own.
TEST(FlagImageProvider, AnotherThreadGetsItsOwnCopy) {
    FlagImageProvider provider;
    QImage off_thread;
    std::thread([&] { off_thread = provider.requestImage(QStringLiteral("de"), nullptr, QSize()); }).join();
    const QImage shared = flag_for_code("de");
    EXPECT_EQ(off_thread, shared);
    EXPECT_NE(off_thread.cacheKey(), shared.cacheKey());
}

}  // namespace
}  // namespace ostrel
