# The WebAssembly builds, with make's own timestamps: a file is compiled
# again only when it or a header it includes changed, or the flags did.
# scripts/build-web.sh builds the page with it; tests/scripts/wasm-build.sh
# the test drivers that run under node (tests/web/NAME.cpp).
#
# usage: make -f wasm.mk ROOT=SOURCE-DIR OUT=DIR CORE_LIST=FILE [EXTRA=FLAGS] OUT/NAME.js
#        make -f wasm.mk ROOT=SOURCE-DIR OUT=DIR CORE_LIST=FILE EXPORTS=LIST OUT/kusabi.html

EMXX ?= em++
CORE := $(shell cat $(CORE_LIST))
# Code generation from one file, so what is compared and timed is what the
# browser runs.
CODEGEN := $(shell cat $(ROOT)/src/web/wasm-flags)
CXXFLAGS := -std=c++20 $(CODEGEN) -Wall -Wextra -Werror -I$(ROOT)/src -I$(ROOT)/tests $(EXTRA)
# One file for node, the wasm inside it; the exit code is main's.
LDFLAGS := $(CODEGEN) -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
# The page's core: its script and its WebAssembly, put into one HTML file by
# the page's writer (below), started by the page's script.
PAGE_LDFLAGS := $(CODEGEN) -sALLOW_MEMORY_GROWTH=1 \
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS='[$(EXPORTS),"_malloc","_free"]' \
  -sEXPORTED_RUNTIME_METHODS='["UTF8ToString","stringToUTF8","lengthBytesUTF8"]'
OBJ := $(OUT)/obj
CORE_OBJS := $(patsubst %.cpp,$(OBJ)/%.o,$(CORE))
WEB_OBJS := $(patsubst $(ROOT)/%.cpp,$(OBJ)/%.o,$(wildcard $(ROOT)/src/web/*.cpp))

.SECONDARY:
.PHONY: FORCE

$(OUT)/%.js: $(OBJ)/tests/web/%.o $(CORE_OBJS) $(CORE_LIST) $(OUT)/flags
	$(EMXX) $(CXXFLAGS) $(LDFLAGS) $(filter %.o,$^) -o $@

# The page's script and WebAssembly as two files: the page holds each
# compressed, apart, so that neither is parsed or compiled before the
# window is painted.
$(OUT)/page/core.js: $(CORE_OBJS) $(WEB_OBJS) $(ROOT)/src/web/instantiate.js $(ROOT)/src/web/kusabi.js \
                     $(CORE_LIST) $(OUT)/flags
	@mkdir -p $(@D)
	$(EMXX) $(CXXFLAGS) $(PAGE_LDFLAGS) $(filter %.o,$^) --pre-js $(ROOT)/src/web/instantiate.js \
	  --post-js $(ROOT)/src/web/kusabi.js -o $@

# The program that writes the window into the page, built natively from the
# same core (src/web/page/), and the page it writes.
NATIVE := $(OUT)/native
NATIVE_CXXFLAGS := -std=c++20 -O2 -Wall -Wextra -Werror -I$(ROOT)/src
NATIVE_OBJS := $(patsubst %.cpp,$(NATIVE)/%.o,$(CORE)) $(NATIVE)/src/web/page/main.o

$(NATIVE)/kusabi-page: $(NATIVE_OBJS) $(CORE_LIST)
	$(CXX) $(filter %.o,$^) -lz -o $@

$(NATIVE)/%.o: $(ROOT)/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(NATIVE_CXXFLAGS) -MMD -MP -c $< -o $@

$(OUT)/kusabi.html: $(NATIVE)/kusabi-page $(ROOT)/src/web/shell.html $(OUT)/page/core.js \
                    $(ROOT)/src/web/inflate.js
	$(NATIVE)/kusabi-page $(ROOT)/src/web/shell.html $(OUT)/page/core.js $(OUT)/page/core.wasm \
	  $(ROOT)/src/web/inflate.js $@.tmp.html
	mv $@.tmp.html $@

$(OBJ)/%.o: $(ROOT)/%.cpp $(OUT)/flags
	@mkdir -p $(@D)
	$(EMXX) $(CXXFLAGS) -MMD -MP -c $< -o $@

# Rewritten only when the flags change, so that a change rebuilds everything.
# (Written by make itself: the page's flags hold quotes.)
$(shell mkdir -p $(OUT))
$(OUT)/flags: FORCE
	$(file >$@.new,$(EMXX) $(CXXFLAGS) $(LDFLAGS) $(PAGE_LDFLAGS))
	@cmp -s $@.new $@ && rm -f $@.new || mv $@.new $@

-include $(shell find $(OBJ) $(NATIVE) -name '*.d' 2>/dev/null)
