// Runs before the core's script: the WebAssembly was compiled already,
// while the window was painted (kusabi.compiled, started by the page), so
// the core is only instantiated here.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.instantiateWasm = function (imports, done) {
  window.kusabi.compiled
    .then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        done(instance, module);
      });
    })
    .catch(function (e) {
      window.kusabi.errors.push('the core did not start: ' + String(e && (e.stack || e.message) || e));
    });
  return {};
};
