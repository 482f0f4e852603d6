// Textures decoded from real PNG bytes (written by stb_image_write) into Mesa textures.
#include "framework/gfx/Texture.h"
#include "tests/support/SimGl.h"
#include "tests/support/TempDir.h"

#include <stb_image_write.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using quorin::test::SimGlTest;
using yarlo::gfx::Texture;

// A w x h image with n components whose bytes encode their position, so row order shows.
std::vector<unsigned char> pattern(int w, int h, int n) {
    // Each byte is (17 + 7i) mod 256, for example 17, 24, 31, and so on; i = 35 wraps to 6.
    // Because 7 and 256 share no factor, the first 256 bytes are all different, so any shifted or
    // swapped row changes the comparison.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h * n);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(17 + i * 7);
    return bytes;
}

// The PNG is written tightly packed with a stride of w * n bytes. EXPECT (not ASSERT) records a
// failed write but still returns the path.
std::filesystem::path writePng(const quorin::test::TempDir& dir, const std::string& name, int w, int h, int n) {
    const auto file = dir / name;
    const auto bytes = pattern(w, h, n);
    EXPECT_NE(stbi_write_png(file.c_str(), w, h, n, bytes.data(), w * n), 0);
    return file;
}

// Level 0 read back in the texture's own format, rows tightly packed, bottom row first.
std::vector<unsigned char> texels(const Texture& t, int n) {
    // The buffer is sized for tight rows of the texture's own width and height; n must equal its
    // channel count.
    std::vector<unsigned char> out(static_cast<std::size_t>(t.getWidth()) * t.getHeight() * n);
    glBindTexture(GL_TEXTURE_2D, t.getId());
    // The default pack alignment of 4 would pad rows. With w = 5 and n = 3, each 15-byte row would
    // take 16 bytes, overrun this buffer and misplace later rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, t.getFormat(), GL_UNSIGNED_BYTE, out.data());
    return out;
}

// Row y moves to row h - 1 - y. For h = 3, rows 0 and 2 swap and row 1 stays.
std::vector<unsigned char> flipRows(const std::vector<unsigned char>& bytes, int w, int h, int n) {
    std::vector<unsigned char> out(bytes.size());
    const std::size_t row = static_cast<std::size_t>(w) * n;
    for (int y = 0; y < h; ++y)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    out.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    return out;
}

class TextureTest : public SimGlTest {
protected:
    // Holds the PNG files the test writes.
    quorin::test::TempDir dir{"quorin-texture"};
};

// components is the PNG's channel count, flip is the constructor's flip flag, and format is the GL
// format that the texture must report.
struct DecodeCase {
    int components;
    bool flip;
    GLenum format;
};

TEST_F(TextureTest, DecodedImageUploadsEveryRowInTheRequestedOrder) {
    // Odd widths: rows of 3 or 1 bytes a pixel are not multiples of 4.
    const std::vector<DecodeCase> cases{{3, false, GL_RGB}, {3, true, GL_RGB}, {4, false, GL_RGBA},
                                        {4, true, GL_RGBA}, {1, false, GL_RED}, {1, true, GL_RED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.components << " components, flip " << c.flip);
        const int w = 5, h = 3;
        const auto file = writePng(dir, "image" + std::to_string(c.components) + ".png", w, h, c.components);
        // With 0 as the format, the format follows the decoded channel count: 1, 3 and 4 give
        // GL_RED, GL_RGB and GL_RGBA.
        Texture texture(file.c_str(), 0, c.flip, Texture::Clamp);
        ASSERT_TRUE(texture.isLoaded());
        EXPECT_NE(texture.getId(), 0u);
        EXPECT_EQ(texture.getFormat(), c.format);
        EXPECT_EQ(texture.getChannels(), c.components);
        EXPECT_EQ(texture.getWidth(), w);
        EXPECT_EQ(texture.getHeight(), h);
        GLint internalFormat = 0;
        // This queries whatever is bound, so it relies on the constructor leaving the new texture
        // bound, as the last test checks.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        EXPECT_EQ(static_cast<GLenum>(internalFormat), c.format);
        const auto image = pattern(w, h, c.components);
        // GL stores the first uploaded row at the bottom: without flip that is the image's top row.
        EXPECT_EQ(texels(texture, c.components), c.flip ? flipRows(image, w, h, c.components) : image);
    }
}

TEST_F(TextureTest, MemoryBytesDecodeLikeTheFile) {
    const auto file = writePng(dir, "rgba.png", 4, 4, 4);
    std::ifstream in(file, std::ios::binary);
    // The whole file is read as raw bytes, so the memory constructor gets exactly what the file
    // constructor decodes.
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    Texture fromFile(file.c_str(), 0, true, Texture::Clamp);
    // Both are built with flip true, so equal texels show that both paths decode and flip in the
    // same way.
    Texture fromMemory(bytes.data(), bytes.size(), 0, true, Texture::Clamp);
    ASSERT_TRUE(fromMemory.isLoaded());
    EXPECT_EQ(texels(fromMemory, 4), texels(fromFile, 4));
}

TEST_F(TextureTest, ImagesWithoutAUsableFormatMakeNoTexture) {
    // This PNG decodes, but two channels have no format, so the texture still reports 2 channels
    // and has no id.
    writePng(dir, "grey-alpha.png", 4, 4, 2);
    // The PNG signature followed by text, so decoding fails and no channel count is recorded.
    std::ofstream(dir / "broken.png") << "\x89PNG not really";
    const unsigned char garbage[] = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::unique_ptr<Texture> texture;
        int channels;
    };
    std::vector<Case> cases;
    cases.push_back({"two components", std::make_unique<Texture>((dir / "grey-alpha.png").c_str(), 0, false, Texture::Clamp), 2});
    cases.push_back({"corrupt file", std::make_unique<Texture>((dir / "broken.png").c_str(), 0, false, Texture::Clamp), 0});
    cases.push_back({"missing file", std::make_unique<Texture>((dir / "none.png").c_str(), 0, false, Texture::Clamp), 0});
    cases.push_back({"garbage bytes", std::make_unique<Texture>(garbage, sizeof garbage, 0, false, Texture::Clamp), 0});
    // A null pointer with size 0 must also leave the texture unloaded.
    cases.push_back({"no bytes", std::make_unique<Texture>(nullptr, 0, 0, false, Texture::Clamp), 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.texture->isLoaded());
        EXPECT_EQ(c.texture->getId(), 0u);
        EXPECT_EQ(c.texture->getChannels(), c.channels);
    }
}

TEST_F(TextureTest, ExplicitFormatWithoutPixelsMakesAnEmptyTexture) {
    // With an explicit format, a missing file still yields a loaded texture with a real GL name.
    Texture failed((dir / "none.png").c_str(), GL_RGBA, false, Texture::Clamp);
    EXPECT_TRUE(failed.isLoaded());
    EXPECT_TRUE(glIsTexture(failed.getId()));
    // The format-and-size constructor records width 8 but sends no pixels, so level 0 has no
    // storage.
    Texture empty(GL_RGBA, 8, 4, Texture::Repeat);
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_EQ(empty.getWidth(), 8);
    // No image was decoded, so there is no channel count.
    EXPECT_EQ(empty.getChannels(), 0);
    GLint width = -1;
    glBindTexture(GL_TEXTURE_2D, empty.getId());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0) << "no image was sent";
    // setWidth changes only the recorded width, not the GL texture.
    empty.setWidth(99);
    EXPECT_EQ(empty.getWidth(), 99);
}

TEST_F(TextureTest, WrapModeAndFiltersAndDeletion) {
    const auto file = writePng(dir, "rgb.png", 2, 2, 3);
    struct Case {
        Texture::WrapMode mode;
        GLint wrap;
    };
    // A wrap value outside the enum falls back to GL_REPEAT.
    for (const Case c : {Case{Texture::Clamp, GL_CLAMP_TO_EDGE}, Case{Texture::Repeat, GL_REPEAT},
                         Case{static_cast<Texture::WrapMode>(7), GL_REPEAT}}) {
        GLuint name = 0;
        {
            Texture texture(file.c_str(), 0, false, c.mode);
            name = texture.getId();
            GLint s = 0, t = 0, minFilter = 0, boundAfter = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
            EXPECT_EQ(static_cast<GLuint>(boundAfter), name) << "left bound";
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
            EXPECT_EQ(s, c.wrap);
            EXPECT_EQ(t, c.wrap);
            // The constructor asks for the trilinear mipmap filter whatever the wrap mode.
            EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        }
        // Leaving the scope deletes the GL texture.
        EXPECT_FALSE(glIsTexture(name));
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
