// The score and its rendering: the fight's three layers and the two end cues, in the voices of
// the effects (pulse waves, a triangle and noise).
//
// The fight is one loop of sixteen bars in A minor at 150 beats a minute, in three files of
// the same length that the game plays together and makes heard one by one as the alien is worn
// down. The first layer plays throughout and may ring over a bar line; every note of the two
// upper layers dies away inside its bar, so that a layer that comes in on a bar line never
// starts in the middle of a note. The march's two notes (A2 and E2, 82 to 200 Hz as they
// sweep) are the fight's low drum: nothing in the music sounds below A3, 220 Hz.
#include "Music.h"

#include <cmath>
#include <sstream>

#include "Synth.h"
#include "WavWriter.h"

using namespace synth;

namespace {

// A sixteenth note at 150 beats a minute is exactly 4410 frames, so every bar line falls on a
// whole frame and the loop's length is a whole number of bars.
const size_t kStep = 4410;
const int kStepsPerBar = 16;
const size_t kBar = kStep * kStepsPerBar;
const int kBars = 16;
const size_t kLoop = kBar * kBars;

// Twelve-tone equal temperament from A4, by repeated products so that no libm call decides a
// pitch (the semitone ratio 2^(1/12), to double precision).
const double kSemitone = 1.0594630943592953;

double hertz(int midi)
{
    double f = 440.0;
    for (int n = 69; n < midi; ++n)
        f *= kSemitone;
    for (int n = 69; n > midi; --n)
        f /= kSemitone;
    return f;
}

// "a4", "c#5", "eb4": a note name, an optional sharp or flat, and an octave.
int midiOf(const std::string& name)
{
    static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    int pitch = kLetters[name[0] - 'a'];
    size_t at = 1;
    if (name[at] == '#')
        ++pitch, ++at;
    else if (name[at] == 'b')
        --pitch, ++at;
    const int octave = name[at] - '0';
    return 12 * (octave + 1) + pitch;
}

std::vector<std::string> tokens(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// Pulse wave with its two edges smoothed over one sample (polyBLEP), so that high notes do not
// fold back into tones that are not in the score.
double blep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double pulse(double phase, double dt, double duty)
{
    double v = phase < duty ? 1.0 : -1.0;
    v += blep(phase, dt);
    double shifted = phase + 1.0 - duty;
    shifted -= std::floor(shifted);
    v -= blep(shifted, dt);
    return v;
}

// A rendered stereo track as long as the loop or the cue.
struct Track {
    explicit Track(size_t frames) : left(frames, 0.0), right(frames, 0.0) {}
    // Adds one frame; past the end it wraps to the start when `wraps`, or is dropped.
    void add(size_t frame, double v, double pan, bool wraps)
    {
        if (frame >= left.size()) {
            if (!wraps)
                return;
            frame %= left.size();
        }
        // A constant-power pan would need a square root per voice; the linear one is close.
        left[frame] += v * (1.0 - pan) * 0.5;
        right[frame] += v * (1.0 + pan) * 0.5;
    }
    std::vector<double> left, right;
};

enum class Wave { Triangle, Pulse };

struct Voice {
    Wave wave;
    double duty;         // pulse width, as a share of the cycle
    double level;        // peak of one note
    double pan;          // -1 left .. 1 right
    double gate;         // share of the written length that the note is held
    double decaySeconds; // from the attack down to the held level
    double sustain;      // the held level, as a share of the peak
    double vibrato;      // depth as a share of the pitch, from the second eighth note on
    double detune;       // a second oscillator this share above, on the other side
};

const double kAttackSeconds = 0.004;
const double kReleaseSeconds = 0.04;

// One note from `start`, held for `held` frames and then released. With `barEnd` set, the
// note is cut short so that its release ends before that frame: no sound crosses the bar line.
void playNote(Track& track, const Voice& voice, size_t start, size_t held, int midi, size_t barEnd,
              bool wraps)
{
    const size_t attack = static_cast<size_t>(kAttackSeconds * kSampleRate);
    const size_t release = static_cast<size_t>(kReleaseSeconds * kSampleRate);
    const size_t decay = static_cast<size_t>(voice.decaySeconds * kSampleRate);
    if (barEnd != 0 && start + held + release > barEnd)
        held = barEnd - release - start;
    const double f = hertz(midi);
    Oscillator main, second, wobble;
    const size_t length = held + release;
    const size_t vibratoFrom = kStep * 2;
    for (size_t i = 0; i < length; ++i) {
        double env;
        if (i < attack)
            env = static_cast<double>(i) / attack;
        else if (i < attack + decay)
            env = 1.0 - (1.0 - voice.sustain) * static_cast<double>(i - attack) / decay;
        else
            env = voice.sustain;
        if (i >= held)
            env *= 1.0 - static_cast<double>(i - held) / release;
        double bend = 1.0;
        if (voice.vibrato > 0.0 && i > vibratoFrom)
            bend += voice.vibrato * sine(wobble.advance(5.5));
        const double hz = f * bend;
        double a, b = 0.0;
        if (voice.wave == Wave::Triangle) {
            a = triangle(main.advance(hz));
        } else {
            a = pulse(main.advance(hz), hz / kSampleRate, voice.duty);
            if (voice.detune > 0.0) {
                const double hz2 = hz * (1.0 + voice.detune);
                b = pulse(second.advance(hz2), hz2 / kSampleRate, voice.duty);
            }
        }
        const double v = env * voice.level;
        if (voice.detune > 0.0) {
            track.add(start + i, a * v * 0.6, voice.pan - 0.5, wraps);
            track.add(start + i, b * v * 0.6, voice.pan + 0.5, wraps);
        } else {
            track.add(start + i, a * v, voice.pan, wraps);
        }
    }
}

// A written line: one token per sixteenth, a note ("a4", "c#5"), "=" to hold the note before
// it for another sixteenth, "-" for a rest. `from` is the frame where the first token falls.
void playLine(Track& track, const Voice& voice, const std::string& line, size_t from,
              bool keepInBars, bool wraps)
{
    const std::vector<std::string> steps = tokens(line);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "=" || steps[i] == "-")
            continue;
        size_t length = 1;
        while (i + length < steps.size() && steps[i + length] == "=")
            ++length;
        const size_t start = from + i * kStep;
        const size_t held = static_cast<size_t>(voice.gate * length * kStep);
        const size_t barEnd = keepInBars ? (start / kBar + 1) * kBar : 0;
        playNote(track, voice, start, held, midiOf(steps[i]), barEnd, wraps);
    }
}

// The chords of the sixteen bars: a root and whether the third is major.
struct Chord {
    const char* root; // in the octave of the bass
    bool major;
};
const Chord kChords[kBars] = {
    {"a3", false}, {"a3", false}, {"f3", true},  {"g3", true},  {"a3", false}, {"a3", false},
    {"f3", true},  {"e3", true},  {"d3", false}, {"d3", false}, {"a3", false}, {"a3", false},
    {"f3", true},  {"g3", true},  {"e3", true},  {"e3", true},
};

// A chord tone by its place in the pattern strings: 1 root, 3 third, 5 fifth, 8 octave, each
// from the chord's root in the octave above the written one when `up` is set.
int chordTone(const Chord& chord, char degree, int octaves)
{
    int root = midiOf(chord.root) + 12 * octaves;
    // Nothing of the music goes below A3, out of the march's way.
    while (root < midiOf("a3"))
        root += 12;
    switch (degree) {
    case '3':
        return root + (chord.major ? 4 : 3);
    case '5':
        return root + 7;
    case '8':
        return root + 12;
    default:
        return root;
    }
}

// Patterns over one bar, one character per sixteenth: a chord degree to play, '=' to hold,
// '-' for a rest.
const char* const kBassPattern = "1=8=1=8=1=8=5=8=";
const char* const kBassLastBarPattern = "1=8=1=8=5=8=3=5=";
const char* const kArpPattern = "1358358153853158";

// Percussion: 'x' a hit, 'o' an accented one, '-' nothing.
const char* const kHatEighths = "o-x-o-x-o-x-o-x-";
const char* const kHatOffbeats = "-x-x-x-x-x-x-x-x";
const char* const kSnareBackbeat = "----o-------o--x";
const char* const kSnareFill = "----o-------o-xo";

// The lead of the top layer, one bar a line.
const char* const kLead[kBars] = {
    "a4 = = - c5 = e5 = d5 = c5 = b4 = - -",  "a4 = = = = = - - e4 = a4 = c5 = - -",
    "c5 = = - f5 = a5 = g5 = f5 = e5 = - -",  "d5 = = = b4 = = = g4 = b4 = d5 = - -",
    "e5 = = - e5 = a5 = g5 = e5 = c5 = - -",  "a4 = = = c5 = = = e5 = = = - - - -",
    "f5 = e5 = d5 = c5 = a4 = c5 = f5 = - -", "e5 = = = g#5 = = = b5 = = = = = - -",
    "d5 = = - f5 = a5 = = = g5 = f5 = - -",   "e5 = d5 = = = a4 = d5 = f5 = = = - -",
    "e5 = = - c5 = e5 = a5 = = = g5 = - -",   "e5 = = = c5 = a4 = c5 = e5 = = = - -",
    "f5 = = - a5 = c6 = a5 = f5 = c5 = - -",  "d5 = = - g5 = b5 = d6 = = = b5 = - -",
    "g#5 = = = e5 = = = b4 = = = e5 = - -",   "g#5 = = = = = = = b5 = a5 = g#5 = - -",
};

// The voices: the bass is a soft triangle two octaves above the march's notes, the arpeggio a
// thin pulse to the left, the lead a wider pulse doubled a little sharp on both sides.
const Voice kBass = {Wave::Triangle, 0.5, 0.55, 0.0, 0.8, 0.10, 0.7, 0.0, 0.0};
const Voice kArp = {Wave::Pulse, 0.125, 0.22, -0.35, 0.6, 0.05, 0.5, 0.0, 0.0};
const Voice kLeadVoice = {Wave::Pulse, 0.25, 0.24, 0.1, 0.9, 0.12, 0.75, 0.006, 0.003};
const Voice kChordVoice = {Wave::Pulse, 0.25, 0.12, 0.0, 1.0, 0.3, 0.6, 0.0, 0.004};

// Noise drums: a closed hi-hat and a snare, short enough to end well inside their sixteenth.
void hat(Track& track, size_t start, double level, Noise& noise)
{
    const size_t length = static_cast<size_t>(0.035 * kSampleRate);
    LowPass body;
    for (size_t i = 0; i < length; ++i) {
        const double u = static_cast<double>(i) / length;
        const double n = noise.next();
        const double bright = n - body.run(n, 0.55);
        track.add(start + i, bright * fall(u, 3) * level, 0.3, true);
    }
}

void snare(Track& track, size_t start, double level, Noise& noise)
{
    const size_t length = static_cast<size_t>(0.09 * kSampleRate);
    LowPass band;
    Oscillator tone;
    for (size_t i = 0; i < length; ++i) {
        const double u = static_cast<double>(i) / length;
        const double rattle = band.run(noise.next(), 0.4);
        const double snap = sine(tone.advance(330.0 - 90.0 * u)) * fall(u * 3.0, 2);
        track.add(start + i, (rattle * 1.6 + snap * 0.5) * fall(u, 2) * level, -0.1, true);
    }
}

void drums(Track& track, const char* pattern, size_t barStart, double level, Noise& noise,
           void (*hit)(Track&, size_t, double, Noise&))
{
    for (int s = 0; s < kStepsPerBar; ++s) {
        if (pattern[s] == 'x' || pattern[s] == 'o')
            hit(track, barStart + s * kStep, pattern[s] == 'o' ? level : level * 0.6, noise);
    }
}

// One bar of a chord pattern as a written line.
std::string patternLine(const char* pattern, const Chord& chord, int octaves)
{
    std::string line;
    for (int s = 0; s < kStepsPerBar; ++s) {
        const char c = pattern[s];
        if (c == '=' || c == '-') {
            line += c;
        } else {
            static const char* const kNames[12] = {"c",  "c#", "d",  "d#", "e",  "f",
                                                   "f#", "g",  "g#", "a",  "a#", "b"};
            const int midi = chordTone(chord, c, octaves);
            line += kNames[midi % 12];
            line += static_cast<char>('0' + midi / 12 - 1);
        }
        line += ' ';
    }
    return line;
}

// The first layer, heard from the first hit point to the last: the bass and the hi-hat.
Track fightBase()
{
    Track track(kLoop);
    Noise noise(101);
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t start = bar * kBar;
        const char* bass = bar == kBars - 1 ? kBassLastBarPattern : kBassPattern;
        playLine(track, kBass, patternLine(bass, kChords[bar], 0), start, false, true);
        drums(track, kHatEighths, start, 0.22, noise, hat);
    }
    return track;
}

// The second layer, once the alien has lost a third: the arpeggio and the snare.
Track fightDrive()
{
    Track track(kLoop);
    Noise noise(103);
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t start = bar * kBar;
        playLine(track, kArp, patternLine(kArpPattern, kChords[bar], 1), start, true, false);
        drums(track, bar % 4 == 3 ? kSnareFill : kSnareBackbeat, start, 0.30, noise, snare);
    }
    return track;
}

// The third layer, for the last third: the lead and hi-hats on the off-beats.
Track fightFury()
{
    Track track(kLoop);
    Noise noise(107);
    for (int bar = 0; bar < kBars; ++bar) {
        const size_t start = bar * kBar;
        playLine(track, kLeadVoice, kLead[bar], start, true, false);
        drums(track, kHatOffbeats, start, 0.14, noise, hat);
    }
    return track;
}

// The alien is defeated: a rising A major arpeggio and the chord held, as the score's last
// word, in its own key's major.
Track wonCue()
{
    Track track(static_cast<size_t>(2.6 * kSampleRate));
    Noise noise(109);
    playLine(track, kLeadVoice, "a4 c#5 e5 a5 = = c#6 = = = = = = = = = = = = = =", 0, false,
             false);
    playLine(track, kChordVoice, "- - - - a4 = = = = = = = = = = = = = = = =", 0, false, false);
    playLine(track, kChordVoice, "- - - - c#5 = = = = = = = = = = = = = = = =", 0, false, false);
    playLine(track, kBass, "a3 - - - a3 = = = = = = = = = = = = = = = =", 0, false, false);
    for (int s = 0; s < 4; ++s)
        hat(track, s * kStep, 0.22, noise);
    snare(track, 4 * kStep, 0.35, noise);
    return track;
}

// The alien has landed: the lead falls step by step to A over a sinking minor chord.
Track landedCue()
{
    Track track(static_cast<size_t>(2.8 * kSampleRate));
    Noise noise(113);
    playLine(track, kLeadVoice, "e5 = d5 = c5 = b4 = = = g#4 = = = a4 = = = = = = = = = = = =", 0,
             false, false);
    playLine(track, kChordVoice, "- - - - - - - - - - - - - - c5 = = = = = = = = = = = =", 0, false,
             false);
    playLine(track, kBass, "a3 = = = f4 = = = e4 = = = = = a3 = = = = = = = = = = = =", 0, false,
             false);
    snare(track, 14 * kStep, 0.3, noise);
    return track;
}

// Clears the march's register: two one-pole high-passes at 160 Hz take what the notes' edges
// spread below A3 down by a further 10 to 15 dB at the march's pitches. A loop is filtered as a
// loop: the filters first run over its last second, so that its start follows on from its end.
void clearMarchRegister(Track& track, bool loops)
{
    const double kCut = 1.0 - 2.0 * 3.14159265358979323846 * 160.0 / kSampleRate;
    std::vector<double>* channels[2] = {&track.left, &track.right};
    for (std::vector<double>* channel : channels) {
        std::vector<double>& x = *channel;
        const size_t n = x.size();
        double in1 = 0.0, out1 = 0.0, in2 = 0.0, out2 = 0.0;
        auto run = [&](double v) {
            const double a = kCut * (out1 + v - in1);
            in1 = v;
            out1 = a;
            const double b = kCut * (out2 + a - in2);
            in2 = a;
            out2 = b;
            return b;
        };
        if (loops) {
            for (size_t i = n - static_cast<size_t>(kSampleRate); i < n; ++i)
                run(x[i]);
        }
        for (double& v : x)
            v = run(v);
    }
}

// To 16 bits at `gain`, fading the last `fadeOut` frames to silence (for the cues; the loop's
// end runs straight into its start).
std::vector<int16_t> finishStereo(Track track, double gain, size_t fadeOut)
{
    clearMarchRegister(track, fadeOut == 0);
    const size_t n = track.left.size();
    std::vector<int16_t> out(n * 2);
    for (size_t i = 0; i < n; ++i) {
        double fade = 1.0;
        if (fadeOut > 0 && i + fadeOut >= n)
            fade = static_cast<double>(n - 1 - i) / fadeOut;
        const double channels[2] = {track.left[i], track.right[i]};
        for (int c = 0; c < 2; ++c) {
            double v = channels[c] * gain * fade * 32767.0;
            v = v > 32767.0 ? 32767.0 : (v < -32767.0 ? -32767.0 : v);
            out[i * 2 + c] =
                static_cast<int16_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
        }
    }
    return out;
}

} // namespace

std::vector<MusicFile> makeMusic()
{
    // The music sits well under the effects: the level is in the files, so that every build
    // plays them as they are. Measured through the game's bus in aimed play, the full fight
    // is more than 6 LU below the effects (see the README).
    const double kLevel = 0.085;
    const size_t kCueFade = static_cast<size_t>(0.3 * kSampleRate);
    return {
        {"fight1.ogg", finishStereo(fightBase(), kLevel, 0), 1},
        {"fight2.ogg", finishStereo(fightDrive(), kLevel, 0), 2},
        {"fight3.ogg", finishStereo(fightFury(), kLevel, 0), 3},
        {"won.ogg", finishStereo(wonCue(), kLevel, kCueFade), 4},
        {"landed.ogg", finishStereo(landedCue(), kLevel, kCueFade), 5},
    };
}
