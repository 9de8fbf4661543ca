// Recipes for every sound effect: what each one sounds like and why.
#include "Sounds.h"

#include <cmath>

#include "Synth.h"
#include "WavWriter.h"

using namespace synth;

namespace {

using Samples = std::vector<double>;

size_t frames(double seconds)
{
    return static_cast<size_t>(seconds * kSampleRate);
}

// Player fires: a bright square zap falling fast, short enough for rapid fire.
Samples shoot()
{
    const double len = 0.16;
    Samples s(frames(len));
    Oscillator osc;
    Noise noise(11);
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double f = 260.0 + 1300.0 * fall(u, 2);
        double tone = square(osc.advance(f), 0.25);
        double spit = noise.next() * fall(u * 8.0, 2) * 0.5;
        s[i] = (tone * 0.6 + spit) * fall(u, 2);
    }
    return s;
}

// A hit on the alien: dull crunch of filtered noise over a falling thump.
Samples hit1()
{
    const double len = 0.28;
    Samples s(frames(len));
    Oscillator osc;
    Noise noise(23);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double crunch = lp.run(noise.next(), 0.05 + 0.5 * fall(u, 2)) * fall(u, 3) * 2.0;
        double thump = sine(osc.advance(60.0 + 160.0 * fall(u, 3))) * fall(u, 2);
        s[i] = crunch + thump * 0.8;
    }
    return s;
}

// The cannon is hit: a harsh, wobbling buzz that drops, unlike any of the alien's sounds.
Samples ouch()
{
    const double len = 0.45;
    Samples s(frames(len));
    Oscillator osc, wobble;
    Noise noise(37);
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double f = (320.0 - 220.0 * u) * (1.0 + 0.12 * sine(wobble.advance(28.0)));
        double buzz = square(osc.advance(f), 0.4) * fall(u, 1);
        double grit = noise.next() * fall(u, 4) * 0.35;
        s[i] = buzz * 0.7 + grit;
    }
    return s;
}

// The game ends: a sinking three-note fall and a last long slide into a rumble.
Samples die()
{
    const double len = 0.95;
    const double noteLen = 0.2;
    const double notes[3] = {330.0, 262.0, 196.0};
    Samples s(frames(len));
    Oscillator osc, vibrato;
    Noise noise(41);
    LowPass tone, rumble;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        int note = static_cast<int>(t / noteLen);
        double f, env;
        if (note < 3) {
            double v = (t - note * noteLen) / noteLen;
            f = notes[note] * (1.0 - 0.06 * v);
            env = 0.4 + 0.6 * fall(v, 1);
        } else {
            double v = (t - 3 * noteLen) / (len - 3 * noteLen);
            f = (147.0 - 95.0 * v) * (1.0 + 0.04 * sine(vibrato.advance(7.0)));
            env = fall(v, 1);
        }
        double voice = tone.run(square(osc.advance(f)), 0.25) * env;
        double low = rumble.run(noise.next(), 0.02) * 3.0 * fall(t / len, 1);
        s[i] = voice + low * 0.4;
    }
    return s;
}

// One march step: a short low thump; the two steps differ only in pitch.
Samples march(double hertz)
{
    const double len = 0.11;
    Samples s(frames(len));
    Oscillator osc;
    Noise noise(53);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double f = hertz * (1.0 + 0.8 * fall(u, 4));
        double p = osc.advance(f);
        double body = triangle(p) * 0.7 + square(p) * 0.3;
        double knock = lp.run(noise.next(), 0.3) * fall(u * 10.0, 1);
        s[i] = (body + knock) * fall(u, 2);
    }
    return s;
}

// Every tenth hit and the last satellite: a big blast with a deep boom under crackle.
Samples bang()
{
    const double len = 0.95;
    Samples s(frames(len));
    Oscillator osc;
    Noise noise(67), crackle(71);
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double blast = lp.run(noise.next(), 0.02 + 0.6 * fall(u, 3)) * 2.5;
        double pop =
            (crackle.nextBits() % 900 == 0) ? (crackle.next() > 0 ? 1.0 : -1.0) * fall(u, 2) : 0.0;
        double boom = sine(osc.advance(30.0 + 70.0 * fall(u, 2))) * fall(u, 3);
        s[i] = blast * fall(u, 1) + pop * 0.6 + boom * fall(u, 1) * 0.9;
    }
    return s;
}

// The shot glances off the shield: a metallic ping of inharmonic partials ringing out.
Samples hit2()
{
    const double len = 0.4;
    const double base = 1660.0;
    const double ratio[4] = {1.0, 2.32, 4.25, 6.63};
    const double level[4] = {1.0, 0.6, 0.35, 0.2};
    const double ring[4] = {0.12, 0.07, 0.04, 0.025}; // seconds to fall by about e
    Samples s(frames(len));
    Oscillator osc[4];
    double amp[4] = {1.0, 1.0, 1.0, 1.0};
    Noise noise(83);
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double v = 0.0;
        for (int k = 0; k < 4; ++k) {
            v += sine(osc[k].advance(base * ratio[k])) * amp[k] * level[k];
            amp[k] *= 1.0 - 1.0 / (ring[k] * kSampleRate);
        }
        v += noise.next() * fall(u * 40.0, 2) * 0.5;
        s[i] = v;
    }
    return s;
}

// The alien grows: a rising, pulsing sweep that steps up like a ratchet.
Samples grow()
{
    const double len = 0.6;
    Samples s(frames(len));
    Oscillator osc, sub;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double stepU = std::floor(u * 12.0) / 12.0;
        double f = 140.0 + 500.0 * (stepU * 0.5 + u * 0.5);
        double step = u * 12.0 - std::floor(u * 12.0);
        double pulse = 0.55 + 0.45 * fall(step, 2);
        double v = square(osc.advance(f), 0.3) * 0.6 + saw(sub.advance(f * 0.5)) * 0.4;
        double swell = (u < 0.1 ? u / 0.1 : 1.0) * (u > 0.85 ? (1.0 - u) / 0.15 : 1.0);
        s[i] = v * pulse * swell;
    }
    return s;
}

// The alien drops a bomb: a falling whistle, softer and rounder than the player's zap.
Samples shoot2()
{
    const double len = 0.3;
    Samples s(frames(len));
    Oscillator osc, vibrato;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double f = (1100.0 - 650.0 * u) * (1.0 + 0.03 * sine(vibrato.advance(14.0)));
        double p = osc.advance(f);
        double v = sine(p) * 0.7 + triangle(p * 2.0) * 0.3;
        s[i] = v * (u < 0.05 ? u / 0.05 : 1.0) * fall(u, 1);
    }
    return s;
}

// The beams appear: a swelling chord of detuned saws that opens up and rises.
Samples l1()
{
    const double len = 0.75;
    const double voices[3] = {220.0, 223.0, 330.0};
    Samples s(frames(len));
    Oscillator osc[3], shimmer, trem;
    LowPass lp;
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        double rise = 1.0 + 0.5 * u;
        double chord = 0.0;
        for (int k = 0; k < 3; ++k)
            chord += saw(osc[k].advance(voices[k] * rise));
        double opened = lp.run(chord / 3.0, 0.05 + 0.4 * u);
        double sparkle =
            sine(shimmer.advance(1760.0 * rise)) * (0.5 + 0.5 * sine(trem.advance(18.0))) * 0.2;
        double env = (u < 0.3 ? u / 0.3 : 1.0) * fall((u - 0.3) / 0.7, 1);
        s[i] = (opened * 1.4 + sparkle) * env;
    }
    return s;
}

// The sweep: a steady buzzing hum that slowly sinks as the line travels down. The line takes
// 0.72 s at the fastest frame rate and the game halts the sound when it is gone, so the hum dies
// away on its own just before that: a halt then cuts only silence, never a click.
Samples l2()
{
    const double len = 0.7;
    const double holdUntil = 0.56;
    const double silentFrom = 0.68;
    Samples s(frames(len));
    Oscillator osc, upper, wobble, pwm;
    Noise noise(97);
    LowPass hiss;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double u = t / len;
        double f = 90.0 * (1.0 - 0.2 * u) * (1.0 + 0.03 * sine(wobble.advance(6.0)));
        double duty = 0.5 + 0.3 * sine(pwm.advance(1.5));
        double v = saw(osc.advance(f)) * 0.5 + square(upper.advance(f * 2.0), duty) * 0.35;
        double n = noise.next();
        v += (n - hiss.run(n, 0.3)) * 0.15;
        double attack = t < 0.02 ? t / 0.02 : 1.0;
        double release = t < holdUntil ? 1.0 : fall((t - holdUntil) / (silentFrom - holdUntil), 2);
        s[i] = v * attack * release;
    }
    return s;
}

} // namespace

std::vector<SoundFile> makeSounds()
{
    // Levels in fractions of full scale: loudness is the RMS of the loudest 50 ms (0.054 is
    // -25.4 dBFS), the ceiling the highest sample. The game is mixed by its loudness in play:
    // the scripted whole games, which fire every other frame and hit with nearly every shot,
    // measure -22 LUFS, a player who aims and fires four times a second about -24. The shot
    // and the march steps carry the game; the hits come by the dozen in a busy fight and sit
    // under them; the shield's ping comes with every shot wasted on the shield, rings longest,
    // and sits lowest.
    //
    // Ceilings follow the loudest bursts in the data check. Eight bunker blocks can go in one
    // frame, each with hit1.wav, so it stays under an eighth of full scale. The other bursts
    // leave room, and the common ceiling only rounds off the first knock of the march steps.
    const double kHitCeiling = 0.112; // -19 dBFS
    const double kCeiling = 0.25;     // -12 dBFS
    return {
        {"shoot.wav", finish(shoot(), 0.054, kCeiling)},
        {"hit1.wav", finish(hit1(), 0.034, kHitCeiling)},
        {"ouch.wav", finish(ouch(), 0.045, kCeiling)},
        {"die.wav", finish(die(), 0.040, kCeiling)},
        {"move1.wav", finish(march(110.0), 0.054, kCeiling)},
        {"move2.wav", finish(march(82.4), 0.054, kCeiling)},
        {"bang.wav", finish(bang(), 0.042, kCeiling)},
        {"hit2.wav", finish(hit2(), 0.026, kCeiling)},
        {"grow.wav", finish(grow(), 0.040, kCeiling)},
        {"shoot2.wav", finish(shoot2(), 0.038, kCeiling)},
        {"l1.wav", finish(l1(), 0.040, kCeiling)},
        {"l2.wav", finish(l2(), 0.040, kCeiling)},
    };
}
