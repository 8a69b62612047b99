# The WebAssembly builds of the web drivers, with make's own timestamps: a
# core file is compiled again only when it or a header it includes changed,
# or the flags did. tests/scripts/wasm-same.sh and
# tests/bench/wasm-drag-core.sh call it.
#
# usage: make -f wasm.mk ROOT=SOURCE-DIR OUT=DIR CORE_LIST=FILE [EXTRA=FLAGS] OUT/NAME.js
# where tests/web/NAME.cpp is the driver's main.

EMXX ?= em++
CORE := $(shell cat $(CORE_LIST))
# Code generation as the page's own build (src/web/wasm-flags), so what is
# compared and timed is what the browser runs.
CODEGEN := $(shell cat $(ROOT)/src/web/wasm-flags)
CXXFLAGS := -std=c++20 $(CODEGEN) -Wall -Wextra -Werror -I$(ROOT)/src -I$(ROOT)/tests $(EXTRA)
# One file for node, the wasm inside it; the exit code is main's.
LDFLAGS := $(CODEGEN) -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
OBJ := $(OUT)/obj
CORE_OBJS := $(patsubst %.cpp,$(OBJ)/%.o,$(CORE))

.SECONDARY:
.PHONY: FORCE

$(OUT)/%.js: $(OBJ)/tests/web/%.o $(CORE_OBJS) $(CORE_LIST) $(OUT)/flags
	$(EMXX) $(CXXFLAGS) $(LDFLAGS) $(filter %.o,$^) -o $@

$(OBJ)/%.o: $(ROOT)/%.cpp $(OUT)/flags
	@mkdir -p $(@D)
	$(EMXX) $(CXXFLAGS) -MMD -MP -c $< -o $@

# Rewritten only when the flags change, so that a change rebuilds everything.
$(OUT)/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(EMXX) $(CXXFLAGS) $(LDFLAGS)' | cmp -s - $@ || echo '$(EMXX) $(CXXFLAGS) $(LDFLAGS)' >$@

-include $(shell find $(OBJ) -name '*.d' 2>/dev/null)
