// The editor of the built Tamberlyn Basic 2 bundle, opened as a host opens it, on the test suite's X server.
// The plug-in draws through its own copy of the framework, so what it shows is read from pictures of its
// window and clicks reach it as X events.

#include "foundation/EditingCore.h"
#include "foundation/TestEnvironment.h"
#include "plugin/HostedPlugIn.h"
#include "product/TamberlynBasicProcessor.h"
#include "tools/hosting/EditorWindow.h"
#include "ui/editors/TamberlynBasicUI.h"
#include "ui/UiTestSupport.h"
#include "ui/editors/FakeOpener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace zolt::testing
{
namespace
{
// The editor's layout.
const juce::Rectangle<int> editorBounds(0, 0, 512, 456);
const juce::Rectangle<int> headerStrip(0, 0, 512, 40);
juce::Rectangle<int> programButton(int program) { return { 16 + 120 * program, 56, 120, 28 }; }
const juce::Rectangle<int> mixKnob(88, 136, 332, 304);
const juce::Rectangle<int> mixLabel(88, 104, 332, 24);
const juce::Rectangle<int> levelMeter(57, 111, 24, 305);
const juce::Rectangle<int> upgradeButton(400, 336, 96, 96);
// The header strip's buttons, from the right edge of the 512 wide editor.
const juce::Point<int> undoButton(336 + 12, 20), redoButton(360 + 12, 20), aButton(392 + 12, 20),
    bButton(440 + 12, 20);

// The theme's colours, loosely: the accent of lit buttons, the knob's arc and the seal; the meter's bars;
// white label text.
bool isAmber(juce::Colour c)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();
    return r > 150 && r - b > 110 && 2 * g > r && 20 * g < 19 * r;
}
bool isMeterGreen(juce::Colour c) { return c.getGreen() > 150 && c.getRed() < 130 && c.getBlue() < 130; }
bool isWhite(juce::Colour c) { return c.getRed() > 225 && c.getGreen() > 225 && c.getBlue() > 225; }

// The smallest rectangle that holds every pixel of the area that passes the test; empty when none does.
juce::Rectangle<int> inkBounds(const juce::Image& picture, juce::Rectangle<int> area,
                               const std::function<bool(juce::Colour)>& test)
{
    juce::Rectangle<int> bounds;
    bool found = false;
    area = area.getIntersection(picture.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test(picture.getPixelAt(x, y)))
            {
                const juce::Rectangle<int> pixel(x, y, 1, 1);
                bounds = found ? bounds.getUnion(pixel) : pixel;
                found = true;
            }
    return bounds;
}

// The program whose button is lit, or -1 when not exactly one is.
int litProgram(const juce::Image& picture)
{
    int lit = -1;
    for (int program = 0; program < 4; ++program)
    {
        const auto probe = programButton(program).getTopLeft() + juce::Point<int>(12, 8);
        if (isAmber(picture.getPixelAt(probe.x, probe.y)))
        {
            if (lit >= 0)
                return -1;
            lit = program;
        }
    }
    return lit;
}

bool meterShowsSound(const juce::Image& picture)
{
    return !inkBounds(picture, levelMeter, isMeterGreen).isEmpty();
}

juce::AudioBuffer<float> noiseBlock(juce::Random& random, int samples = 512)
{
    juce::AudioBuffer<float> block(2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample(c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    return block;
}

class HostedTamberlynBasicEditor : public ::testing::Test
{
protected:
    HostedTamberlynBasicEditor()
    {
        juce::String error;
        instance = loadPlugIn(bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE), 48000.0, 512, error);
        if (instance != nullptr)
            instance->prepareToPlay(48000.0, 512);
        loadError = error;
    }

    ~HostedTamberlynBasicEditor() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    void SetUp() override
    {
        ASSERT_NE(instance, nullptr) << loadError;
        ASSERT_TRUE(EditorWindow::isDisplayAvailable()) << "the editor tests need the suite's X server";
    }

    // The editor in a window, once the plug-in shows its own window inside.
    std::unique_ptr<EditorWindow> openEditor()
    {
        auto window = std::make_unique<EditorWindow>(*instance);
        if (!window->isOpen() || !dispatchUntil([&] { return !window->getPlugInWindowBounds().isEmpty(); }))
            return nullptr;
        return window;
    }

    // Runs the message loop, and between tries whatever the test asks for, until a picture of the window passes
    // the check; that picture, or a null image when none ever did.
    juce::Image waitForPicture(const EditorWindow& window, const std::function<bool(const juce::Image&)>& check,
                               const std::function<void()>& betweenTries = {})
    {
        juce::Image picture;
        const bool shown = dispatchUntil(
            [&]
            {
                picture = window.grab();
                if (picture.isValid() && check(picture))
                    return true;
                if (betweenTries)
                    betweenTries();
                return false;
            });
        return shown ? picture : juce::Image();
    }

    // A few blocks of noise through the plug-in, as the host's audio thread would play them.
    void play(int blocks = 4)
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            auto block = noiseBlock(random);
            instance->processBlock(block, midi);
        }
    }

    juce::AudioProcessorParameter& program() { return *findParameter(*instance, "Program"); }

    // The Program value that the plug-in's state holds: the processor's record of id 0 in its blob.
    float storedProgram()
    {
        const auto blob = Vst2CompatibleState(getComponentState(*instance)).plugInState();
        float value = -1.0f;
        if (blob.size() >= 24 && littleEndianAt(blob, 16) == 0)
            std::memcpy(&value, blob.data() + 20, sizeof(value));
        return value;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String loadError;
    juce::Random random{ 11 };
};
} // namespace

TEST_F(HostedTamberlynBasicEditor, OpensAtItsFixedSizeAndClosesAgain)
{
    EXPECT_TRUE(instance->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        auto window = openEditor();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getEditor()->getLocalBounds(), editorBounds);
        EXPECT_FALSE(window->getEditor()->isResizable());
        EXPECT_EQ(window->getPlugInWindowBounds(), editorBounds);

        const auto picture = waitForPicture(*window, [](const juce::Image& p) { return litProgram(p) == 2; });
        ASSERT_TRUE(picture.isValid()) << "Hall, the default program, is never shown lit";
        EXPECT_EQ(picture.getBounds(), editorBounds);

        window.reset();
        EXPECT_EQ(instance->getActiveEditor(), nullptr);
    }
}

TEST_F(HostedTamberlynBasicEditor, ItsControlsSitWhereTheLayoutPutsThem)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    const auto picture = waitForPicture(
        *window, [](const juce::Image& p) { return litProgram(p) == 2 && meterShowsSound(p); }, [this] { play(); });
    ASSERT_TRUE(picture.isValid()) << "the meter never showed the output";

    // The lit Hall button fills its place in the program bar, and nothing else there is lit.
    const auto lit = inkBounds(picture, { 0, 60, 512, 8 }, isAmber);
    EXPECT_NEAR(lit.getX(), programButton(2).getX(), 2);
    EXPECT_NEAR(lit.getRight(), programButton(2).getRight(), 2);

    // The mix knob's arc (all of it at the default 100 %) and its title are centred over the knob's place.
    const auto arc = inkBounds(picture, mixKnob.withRight(upgradeButton.getX()), isAmber);
    EXPECT_TRUE(mixKnob.contains(arc)) << arc.toString();
    EXPECT_NEAR(arc.getCentreX(), mixKnob.getCentreX(), 3);
    EXPECT_GT(arc.getWidth(), 200);
    const auto title = inkBounds(picture, mixLabel.expanded(0, 4), isWhite);
    EXPECT_TRUE(mixLabel.contains(title)) << title.toString();
    EXPECT_NEAR(title.getCentreX(), mixLabel.getCentreX(), 4);

    // The header strip's title is drawn inside the strip, left of its undo and compare buttons.
    const auto heading = inkBounds(picture, headerStrip.withHeight(48), isWhite);
    EXPECT_FALSE(heading.isEmpty());
    EXPECT_TRUE(headerStrip.contains(heading)) << heading.toString();

    // The meter's bars are the only green on the screen.
    EXPECT_TRUE(levelMeter.contains(inkBounds(picture, editorBounds, isMeterGreen)));

    // The seal fills its button without leaving it.
    const auto seal = inkBounds(picture, editorBounds.withLeft(upgradeButton.getX()).withTop(mixKnob.getY()), isAmber);
    EXPECT_TRUE(upgradeButton.contains(seal)) << seal.toString();
    EXPECT_GT(seal.getWidth(), 80);
    EXPECT_GT(seal.getHeight(), 80);
}

TEST_F(HostedTamberlynBasicEditor, AProgramClickReachesTheHostTheProcessorAndTheState)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForPicture(*window, [](const juce::Image& p) { return litProgram(p) == 2; }).isValid());
    ASSERT_EQ(storedProgram(), 2.0f);

    for (int clicked : { 0, 3, 1 })
    {
        SCOPED_TRACE(clicked);
        ASSERT_TRUE(window->click(programButton(clicked).getCentre()));
        const float normalised = static_cast<float>(clicked) / 3.0f;
        EXPECT_TRUE(dispatchUntil([&] { return std::abs(program().getValue() - normalised) < 1e-4f; }))
            << "the host never heard of the click";
        EXPECT_EQ(storedProgram(), static_cast<float>(clicked));
        EXPECT_TRUE(waitForPicture(*window, [&](const juce::Image& p) { return litProgram(p) == clicked; }).isValid());
    }
}

TEST_F(HostedTamberlynBasicEditor, TheHostReadsTheValuesThatUndoRedoAndABring)
{
    auto& mix = *findParameter(*instance, "Mix");
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForPicture(*window, [](const juce::Image& p) { return litProgram(p) == 2; }).isValid());

    // Mix 80 % from the host, then Plate from the editor (an undo step holding Hall at 80 %), then Mix 25 %
    // from the host: the host reads Plate at 25 %.
    mix.setValueNotifyingHost(0.8f);
    play(1);
    ASSERT_TRUE(window->click(programButton(0).getCentre()));
    ASSERT_TRUE(dispatchUntil([&] { return program().getValue() == 0.0f; }));
    mix.setValueNotifyingHost(0.25f);
    play(1);

    const struct
    {
        const char* what;
        juce::Point<int> button;
        float program, mix;
    } steps[] = {
        { "undo", undoButton, 2.0f / 3.0f, 0.8f },
        { "redo", redoButton, 0.0f, 0.25f },
        { "B, as both sides started", bButton, 2.0f / 3.0f, 1.0f },
        { "back to A", aButton, 0.0f, 0.25f },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(window->click(step.button));
        EXPECT_TRUE(dispatchUntil([&] { return program().getValue() == step.program && mix.getValue() == step.mix; }))
            << "the host reads Program " << program().getValue() << " and Mix " << mix.getValue();
        const int lit = static_cast<int>(std::lround(step.program * 3.0f));
        EXPECT_TRUE(waitForPicture(*window, [&](const juce::Image& p) { return litProgram(p) == lit; }).isValid());
        EXPECT_EQ(storedProgram(), static_cast<float>(lit));

        // What the host holds now is what it passes on with the audio: the plug-in keeps its values.
        play(1);
        EXPECT_EQ(storedProgram(), static_cast<float>(lit));
        EXPECT_EQ(mix.getValue(), step.mix);
    }
}

TEST_F(HostedTamberlynBasicEditor, TheSealOpensThePageAboutTheFullVersionInstalledWithThePlugIn)
{
    const auto page = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE).getChildFile("Contents/Resources/Help/FullVersion.html");
    ASSERT_TRUE(page.existsAsFile());
    EXPECT_TRUE(page.loadFileAsString().contains("<title>Tamberlyn 2: the full version</title>"));

    FakeOpener opener;
    auto window = openEditor();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForPicture(*window, [](const juce::Image& p) { return litProgram(p) == 2; }).isValid());
    ASSERT_TRUE(window->click(upgradeButton.getCentre()));

    ASSERT_TRUE(dispatchUntil([&] { return !opener.runs().empty(); })) << "the page was never opened";
    const auto runs = opener.runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(FakeOpener::arguments(runs[0]), std::vector<std::string>{ page.getFullPathName().toStdString() });
    EXPECT_EQ(program().getValue(), 2.0f / 3.0f);
}

TEST(TamberlynBasicHelp, TheBundleShipsTheEnglishHelpPageTheMenuOpens)
{
    const auto help = bundleOfModule(ZOLT_TAMBERLYN_BASIC_MODULE).getChildFile("Contents/Resources/Help");
    const auto page = help.getChildFile("en/tamberlynbasic2.html");
    ASSERT_TRUE(page.existsAsFile());
    const auto text = page.loadFileAsString();
    EXPECT_TRUE(text.contains("<title>Tamberlyn Basic 2: help</title>"));
    for (const char* heading : { "<h2>Programs</h2>", "<h2>Mix</h2>", "<h2>Output meter</h2>",
                                 "<h2>Undo and redo</h2>", "<h2>A/B comparison and copy</h2>", "<h2>The menu</h2>" })
        EXPECT_TRUE(text.contains(heading)) << heading;

    // The editor's header finds it, also for a language without a page of its own, when the shared help
    // folder has none.
    const juce::ScopedJuceInitialiser_GUI gui;
    const TemporaryFolder shared;
    zolt::audio::TamberlynBasicProcessor processor;
    TamberlynBasicUI editor(&processor);
    editor.getHeader().setSharedDataFolder(shared.folder);
    editor.getHeader().setBundleHelpFolder(help);
    for (const char* language : { "en", "de" })
    {
        editing::properties::setLanguageFromCode(language);
        EXPECT_EQ(editor.getHeader().getHelpPage(), page) << language;
    }
    editing::properties::setLanguageFromCode("en");
}

TEST_F(HostedTamberlynBasicEditor, AutomatedProgramsLightTheirButtons)
{
    auto window = openEditor();
    ASSERT_NE(window, nullptr);

    for (int automated : { 3, 0, 1, 2 })
    {
        SCOPED_TRACE(automated);
        program().setValueNotifyingHost(static_cast<float>(automated) / 3.0f);
        const auto picture = waitForPicture(
            *window, [&](const juce::Image& p) { return litProgram(p) == automated; }, [this] { play(1); });
        ASSERT_TRUE(picture.isValid());

        // The lit button covers exactly its own place in the bar.
        const auto lit = inkBounds(picture, { 0, 60, 512, 8 }, isAmber);
        EXPECT_NEAR(lit.getX(), programButton(automated).getX(), 2);
        EXPECT_NEAR(lit.getRight(), programButton(automated).getRight(), 2);
        EXPECT_EQ(storedProgram(), static_cast<float>(automated));
    }
}

TEST_F(HostedTamberlynBasicEditor, ClosingTheEditorWhileAudioPlaysIsSafe)
{
    // The host's audio thread, playing noise at about the pace of real time, so that the meter's queue never
    // overflows; it stops and is joined however the test ends.
    struct AudioThread
    {
        explicit AudioThread(juce::AudioPluginInstance& plugIn)
            : thread(
                [this, &plugIn]
                {
                    juce::Random noise(5);
                    juce::MidiBuffer midi;
                    while (!stop.load())
                    {
                        auto block = noiseBlock(noise);
                        plugIn.processBlock(block, midi);
                        if (!std::isfinite(block.getMagnitude(0, block.getNumSamples())))
                            finite.store(false);
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                })
        {
        }

        ~AudioThread()
        {
            stop.store(true);
            thread.join();
        }

        std::atomic<bool> stop{ false };
        std::atomic<bool> finite{ true };
        std::thread thread;
    } audio(*instance);

    for (int round = 0; round < 12; ++round)
    {
        auto window = openEditor();
        ASSERT_NE(window, nullptr) << round;
        // Closed only once the meter has shown the sound that the audio thread writes to it.
        ASSERT_TRUE(waitForPicture(*window, meterShowsSound).isValid()) << round;
    }
    EXPECT_TRUE(audio.finite.load());
}
} // namespace zolt::testing
