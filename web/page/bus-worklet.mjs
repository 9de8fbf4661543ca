// The master bus's audio worklet: the desktop's own MasterBus, compiled to WebAssembly
// (web/MasterBusWorklet.cpp), run by a processor in the worklet's scope on each block of the mix.
export const kWorkletName = 'morbleck-master-bus';

// The module's bytes in base64, written in by the build (bundle-page.mjs), so that the worklet
// needs no file of its own, to download or to keep for offline play.
const kBusWasm = '@MASTER_BUS_WASM@';

// The processor. It runs in the worklet's own scope, from the text of this function, so it uses
// nothing of the page's script around it; it is handed the module's bytes, as that scope cannot
// decode base64. Each processor makes an instance of its own: one bus, with its own state.
function masterBusProcessor(name) {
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
