// The master bus's audio worklet: the desktop's own MasterBus, compiled to WebAssembly
// (web/MasterBusWorklet.cpp), run by a processor in the worklet's scope on each block of the mix.
// The music comes in here too, mixed by the desktop's MusicMix in the same module
// (web/MusicWorklet.cpp) and added to the bus's input, as the desktop's music lies under its
// effects before its bus.
export const kWorkletName = 'morbleck-master-bus';

// The module's bytes in base64, written in by the build (bundle-page.mjs), so that the worklet
// needs no file of its own, to download or to keep for offline play.
const kBusWasm = '@MASTER_BUS_WASM@';

// The processor. It runs in the worklet's own scope, from the text of this function, so it uses
// nothing of the page's script around it; it is handed the module's bytes, as that scope cannot
// decode base64. Each processor makes an instance of its own: one bus, with its own state.
function masterBusProcessor(name) {
  // The music, as the page's music module sends it (music.mjs): each piece's decoded layers once
  // ('keep'), then what to play. Its frames go to the module's MusicMix as 16-bit samples, as the
  // desktop decodes them; a loop is a whole number of bars, read round and round without a gap.
  class MusicPlayer {
    constructor(bus, blockFrames) {
      this.bus = bus;
      this.barFrames = bus.musicStart(sampleRate);
      const blocks = [];
      for (let layer = 0; layer < 3; ++layer) {
        blocks.push(new Int16Array(bus.memory.buffer, bus.musicLayerBlock(layer), 2 * blockFrames));
      }
      this.layerBlocks = blocks;
      this.mixed = new Int16Array(bus.memory.buffer, bus.musicMixedBlock(), 2 * blockFrames);
      this.pieces = {};
      this.piece = null;
      this.position = 0;
      this.paused = false;
      // What the page's tests read (report): the frames that the bus has run and those of them
      // that the music played in, the loudest sample it added since the last report, how many
      // times each piece was started, and the last few blocks in which the layers heard changed.
      this.framesRun = 0;
      this.framesMixed = 0;
      this.plays = {};
      this.layerChanges = [];
      this.peak = 0;
    }

    obey(message, port) {
      const bus = this.bus;
      switch (message.type) {
        case 'keep': {
          // A decoder may give a frame or so more than the file holds (WebKitGTK's does).
          const frames = message.layers[0][0].length;
          const length = message.loop ?
            Math.max(1, Math.round(frames / this.barFrames)) * this.barFrames : frames;
          this.pieces[message.name] = { name: message.name, layers: message.layers,
                                        loop: message.loop, length };
          break;
        }
        case 'play':
          this.piece = this.pieces[message.name] || null;
          this.position = 0;
          if (this.piece) {
            this.plays[message.name] = (this.plays[message.name] || 0) + 1;
            bus.musicPlay(this.piece.layers.length, message.layers);
          } else {
            bus.musicStop();
          }
          break;
        case 'layers':
          bus.musicSetLayers(message.layers);
          break;
        case 'fade':
          bus.musicFadeOut();
          break;
        case 'stop':
          bus.musicStop();
          this.piece = null;
          break;
        case 'muted':
          bus.musicSetMuted(message.muted ? 1 : 0);
          break;
        case 'paused':
          this.paused = message.paused;
          break;
        case 'report':
          port.postMessage({
            type: 'report', id: message.id, pieces: Object.keys(this.pieces).sort(),
            piece: this.piece && this.piece.name, plays: this.plays,
            playing: this.piece !== null && bus.musicPlaying() !== 0,
            heardLayers: bus.musicHeardLayers(), paused: this.paused, position: this.position,
            framesRun: this.framesRun, framesMixed: this.framesMixed, peak: this.peak,
            rate: sampleRate, barFrames: this.barFrames, layerChanges: this.layerChanges,
          });
          this.peak = 0;
          break;
      }
    }

    // Adds `frames` frames of the music, where it stands, to the interleaved `block`.
    addTo(block, frames) {
      const piece = this.piece;
      this.framesRun += frames;
      if (piece === null || this.paused || this.bus.musicPlaying() === 0) {
        return;
      }
      for (let layer = 0; layer < piece.layers.length; ++layer) {
        const [left, right] = piece.layers[layer];
        const out = this.layerBlocks[layer];
        for (let i = 0; i < frames; ++i) {
          let at = this.position + i;
          if (piece.loop) {
            at %= piece.length;
          }
          const inside = at < piece.length;
          out[2 * i] = inside ? sample16(left[at]) : 0;
          out[2 * i + 1] = inside ? sample16(right[at]) : 0;
        }
      }
      const heardBefore = this.bus.musicHeardLayers();
      this.bus.musicMix(frames);
      const heard = this.bus.musicHeardLayers();
      if (heard !== heardBefore) {
        this.layerChanges = this.layerChanges.slice(-3).concat(
          [{ from: heardBefore, to: heard, at: this.position, frames }]);
      }
      const mixed = this.mixed;
      for (let i = 0; i < 2 * frames; ++i) {
        block[i] += mixed[i] / 32768;
        this.peak = Math.max(this.peak, Math.abs(mixed[i]));
      }
      this.framesMixed += frames;
      this.position += frames;
      if (piece.loop) {
        this.position %= piece.length;
      } else if (this.position >= piece.length) {
        // A cue plays once.
        this.bus.musicStop();
        this.piece = null;
      }
    }
  }

  function sample16(value) {
    return Math.max(-32768, Math.min(32767, Math.round(value * 32768)));
  }

  class MasterBusProcessor extends AudioWorkletProcessor {
    constructor(options) {
      super();
      const module = new WebAssembly.Module(options.processorOptions.wasm);
      const bus = new WebAssembly.Instance(module, {}).exports;
      bus._initialize();
      this.bus = bus;
      this.blockFrames = bus.masterBusBlockFrames();
      this.block = new Float32Array(bus.memory.buffer, bus.masterBusStart(sampleRate),
                                    2 * this.blockFrames);
      this.music = new MusicPlayer(bus, this.blockFrames);
      this.port.onmessage = (event) => this.music.obey(event.data, this.port);
    }

    // The louder channel of the two drives the compressor: a mono input plays on both. With no
    // sound playing the bus still runs, on silence, as the desktop's does between two sounds.
    process(inputs, outputs) {
      const input = inputs[0];
      const output = outputs[0];
      const block = this.block;
      for (let from = 0; from < output[0].length; from += this.blockFrames) {
        const frames = Math.min(this.blockFrames, output[0].length - from);
        for (let i = 0; i < frames; ++i) {
          const left = input.length > 0 ? input[0][from + i] : 0;
          block[2 * i] = left;
          block[2 * i + 1] = input.length > 1 ? input[1][from + i] : left;
        }
        this.music.addTo(block, frames);
        this.bus.masterBusProcess(frames);
        for (let c = 0; c < output.length; ++c) {
          const samples = output[c];
          for (let i = 0; i < frames; ++i) {
            samples[from + i] = block[2 * i + Math.min(c, 1)];
          }
        }
      }
      return true;
    }
  }
  registerProcessor(name, MasterBusProcessor);
}

// The processor's script and the module's bytes, made once, when a bus first wants them.
let workletUrl = null;
let busWasm = null;
export function workletScript() {
  if (!workletUrl) {
    workletUrl = URL.createObjectURL(new Blob(
      ['(' + masterBusProcessor + ')(' + JSON.stringify(kWorkletName) + ');'],
      { type: 'text/javascript' }));
  }
  return workletUrl;
}
export function workletWasm() {
  if (!busWasm) {
    busWasm = Uint8Array.from(atob(kBusWasm), function (c) { return c.charCodeAt(0); });
  }
  return busWasm;
}
