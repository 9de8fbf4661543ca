// The desktop's master bus as an audio worklet's processor, and the script that the worklet loads.
// The desktop's master bus (src/audio: BusCompressor, PeakLimiter, MasterBus) as an audio
// worklet's processor, the same sums in the same order. It runs in the worklet's own scope,
// from the text of this function, so it uses nothing of the page's script around it.
export const kWorkletName = 'morbleck-master-bus';
function masterBusProcessor() {
  // Below this a frame counts as silence.
  var kSilence = 1e-6;
  // A reduction this close to what is wanted goes the rest of the way at once.
  var kSettledDb = 1e-6;
  var kTaps = 16;
  var kPhases = 4;
  var kMaxHold = 512;
  var kDelay = kMaxHold + kTaps;

  var smoothing = function (milliseconds, rate) {
    return 1 - Math.exp(-1000 / (milliseconds * rate));
  };
  var windowedSinc = function (x, halfWidth) {
    if (Math.abs(x) >= halfWidth) {
      return 0;
    }
    var hann = 0.5 * (1 + Math.cos(Math.PI * x / halfWidth));
    return x === 0 ? 1 : hann * Math.sin(Math.PI * x) / (Math.PI * x);
  };

  // A hard-knee peak compressor whose gain falls at the attack rate and comes back at the
  // release rate.
  class BusCompressor {
    constructor(bus, rate) {
      this.attack = smoothing(bus.attackMs, rate);
      this.release = smoothing(bus.releaseMs, rate);
      this.thresholdDb = bus.thresholdDb;
      this.slope = 1 - 1 / bus.ratio;
      this.makeupDb = bus.makeupDb;
      this.reductionDb = 0;
    }

    // The gain for a frame whose louder channel has this absolute value, make-up included.
    gainFor(peak) {
      var wanted = 0;
      if (peak > kSilence) {
        var over = 20 * Math.log10(peak) - this.thresholdDb;
        if (over > 0) {
          wanted = over * this.slope;
        }
      }
      var rate = wanted > this.reductionDb ? this.attack : this.release;
      this.reductionDb += (wanted - this.reductionDb) * rate;
      if (Math.abs(this.reductionDb - wanted) < kSettledDb) {
        this.reductionDb = wanted;
      }
      return Math.pow(10, (this.makeupDb - this.reductionDb) / 20);
    }
  }

  // A look-ahead limiter on the true peak: each frame's gain is the lowest that any frame
  // within the look-ahead needs, averaged over the look-ahead, released slowly; the peaks
  // between samples come from a windowed-sinc interpolator at four points per sample.
  class PeakLimiter {
    constructor(bus, rate) {
      var middle = kTaps / 2 - 1;
      this.interpolator = [];
      for (var phase = 1; phase < kPhases; ++phase) {
        var taps = new Float32Array(kTaps);
        for (var tap = 0; tap < kTaps; ++tap) {
          taps[tap] = windowedSinc(middle + phase / kPhases - tap, kTaps / 2);
        }
        this.interpolator.push(taps);
      }
      this.holdFrames = Math.min(Math.max(Math.round(bus.lookaheadMs * rate / 1000), 1),
                                 kMaxHold);
      this.delayFrames = kTaps / 2 + this.holdFrames - 1;
      this.history = [new Float32Array(kTaps), new Float32Array(kTaps)];
      this.delayLine = [new Float32Array(kDelay), new Float32Array(kDelay)];
      this.delayAt = 0;
      this.required = new Float32Array(this.holdFrames).fill(1);
      this.held = new Float32Array(this.holdFrames).fill(1);
      this.holdAt = 0;
      this.heldSum = this.holdFrames;
      this.ceiling = Math.pow(10, bus.ceilingDbtp / 20);
      this.release = smoothing(bus.limiterReleaseMs, rate);
      this.appliedGain = 1;
      this.lastBetween = 0;
    }

    peakBetweenSamples() {
      var peak = 0;
      for (var phase = 0; phase < this.interpolator.length; ++phase) {
        var taps = this.interpolator[phase];
        for (var c = 0; c < this.history.length; ++c) {
          var samples = this.history[c];
          var sum = 0;
          for (var tap = 0; tap < kTaps; ++tap) {
            sum += taps[tap] * samples[tap];
          }
          peak = Math.max(peak, Math.abs(sum));
        }
      }
      return peak;
    }

    heldMinimum(need) {
      this.required[this.holdAt] = need;
      var lowest = this.required[0];
      for (var i = 1; i < this.holdFrames; ++i) {
        lowest = Math.min(lowest, this.required[i]);
      }
      this.heldSum += lowest - this.held[this.holdAt];
      this.held[this.holdAt] = lowest;
      this.holdAt = (this.holdAt + 1) % this.holdFrames;
      return Math.min(1, this.heldSum / this.holdFrames);
    }

    // Takes one stereo frame, `frame`, and puts the frame that leaves the delay line, limited,
    // into `out`.
    run(frame, out) {
      var middle = kTaps / 2 - 1;
      var peak = 0;
      for (var c = 0; c < 2; ++c) {
        var samples = this.history[c];
        samples.copyWithin(0, 1);
        samples[kTaps - 1] = frame[c];
        peak = Math.max(peak, Math.abs(samples[middle]));
        this.delayLine[c][this.delayAt] = frame[c];
      }
      var between = this.peakBetweenSamples();
      peak = Math.max(peak, between, this.lastBetween);
      this.lastBetween = between;

      var target = this.heldMinimum(peak > this.ceiling ? this.ceiling / peak : 1);
      if (target < this.appliedGain) {
        this.appliedGain = target;
      } else {
        this.appliedGain += (target - this.appliedGain) * this.release;
      }
      var from = (this.delayAt + kDelay - this.delayFrames) % kDelay;
      for (c = 0; c < 2; ++c) {
        out[c] = this.delayLine[c][from] * this.appliedGain;
      }
      this.delayAt = (this.delayAt + 1) % kDelay;
    }
  }

  // The compressor on the peak of both channels, then the limiter. With no sound playing the
  // bus still runs, on silence, as the desktop's does between two sounds.
  class MasterBusProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.compressor = new BusCompressor(options.processorOptions, sampleRate);
      this.limiter = new PeakLimiter(options.processorOptions, sampleRate);
      this.frame = new Float32Array(2);
      this.out = [0, 0];
    }

    process(inputs, outputs) {
      var input = inputs[0];
      var output = outputs[0];
      for (var i = 0; i < output[0].length; ++i) {
        var left = input.length > 0 ? input[0][i] : 0;
        var right = input.length > 1 ? input[1][i] : left;
        var gain = this.compressor.gainFor(Math.max(Math.abs(left), Math.abs(right)));
        this.frame[0] = left * gain;
        this.frame[1] = right * gain;
        this.limiter.run(this.frame, this.out);
        for (var c = 0; c < output.length; ++c) {
          output[c][i] = this.out[c];
        }
      }
      return true;
    }
  }
  // kWorkletName, which this scope cannot see.
  registerProcessor('morbleck-master-bus', MasterBusProcessor);
}
// The processor's script, made once: from the page itself, so that it needs no file of its
// own, to download or to keep for offline play.
var workletUrl = null;
export function workletScript() {
  if (!workletUrl) {
    workletUrl = URL.createObjectURL(new Blob(['(' + masterBusProcessor + ')();'],
                                              { type: 'text/javascript' }));
  }
  return workletUrl;
}
