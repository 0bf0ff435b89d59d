// Under node there is no Web Audio: a silent stand-in audio context lets SDL open its emscripten
// audio device, and Module.pullAudio asks the mixer for one buffer and returns its peak.
if (typeof window == 'undefined' && typeof process == 'object' && typeof AudioContext == 'undefined') {
  globalThis.AudioContext = class {
    constructor() {
      this.sampleRate = 44100;
      this.state = 'running';
      this.destination = {};
      this.currentTime = 0;
    }
    createScriptProcessor(bufferSize, inputs, outputs) {
      const node = {bufferSize: bufferSize, channels: outputs, connect() {}, disconnect() {}, onaudioprocess: null};
      globalThis.smokeAudioNode = node;
      return node;
    }
    resume() {}
    suspend() {}
    close() {}
  };
  // Emscripten resumes a suspended context on the first key or touch of the page, and SDL asks
  // the navigator whether there is a microphone.
  if (typeof document == 'undefined') {
    globalThis.document = {getElementById() { return null; }, addEventListener() {}, removeEventListener() {}};
  }
  if (typeof navigator == 'undefined') globalThis.navigator = {userAgent: 'node'};
  Module['pullAudio'] = function() {
    const node = globalThis.smokeAudioNode;
    if (!node || !node.onaudioprocess) return -1;
    const data = [];
    for (let c = 0; c < node.channels; ++c) data.push(new Float32Array(node.bufferSize));
    node.onaudioprocess({outputBuffer: {numberOfChannels: node.channels, getChannelData: (c) => data[c]}});
    let peak = 0;
    for (const channel of data) for (const v of channel) peak = Math.max(peak, Math.abs(v));
    return peak;
  };
}
