# The order in which tools/web/build-deps.sh builds the web libraries: each target builds one
# Debian source package once (a stamp marks it done), after the packages it is built on.
# Run by build-deps.sh as: make -j JOBS -f deps.mk SCRIPT=... STAMPS=... LOGS=...

PACKAGES := zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libjpeg-turbo libsdl2-image \
  libsdl2-mixer pcre2 sqlite3 openssl libmd

all: $(PACKAGES:%=$(STAMPS)/%)

$(STAMPS)/libpng1.6: $(STAMPS)/zlib
$(STAMPS)/freetype: $(STAMPS)/zlib $(STAMPS)/libpng1.6
$(STAMPS)/harfbuzz: $(STAMPS)/freetype
$(STAMPS)/libsdl2-ttf: $(STAMPS)/libsdl2 $(STAMPS)/freetype $(STAMPS)/harfbuzz
$(STAMPS)/libsdl2-image: $(STAMPS)/libsdl2 $(STAMPS)/zlib $(STAMPS)/libpng1.6 $(STAMPS)/libjpeg-turbo
$(STAMPS)/libsdl2-mixer: $(STAMPS)/libsdl2

# '+' hands the job slots down: the package's own make runs its compilers in them.
$(STAMPS)/%:
	@echo "web-deps: building $*"
	+@start=$$(date +%s); \
	if bash "$(SCRIPT)" --package $* >"$(LOGS)/$*.log" 2>&1; then \
	  echo "web-deps: built $* in $$(( $$(date +%s) - start )) s"; touch $@; \
	else \
	  echo "web-deps: $* failed; the end of $(LOGS)/$*.log:"; tail -n 30 "$(LOGS)/$*.log"; exit 1; \
	fi

.PHONY: all
