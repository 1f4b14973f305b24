# The app bundle: resources/ is copied next to the executables so base::Bundle finds it at bin/resources.
# The web fonts that scripts/install-npm-assets converted (and their licence texts) join the bundle's fonts
# folder; when they are absent the bundle simply has none. So do the wallpaper pictures that
# scripts/install-picture-assets downscaled (content/, images/ and the packages' copyright files in licenses/).
# The stickers, featured GIFs and icons it built from npm packages are laid over the bundle, and its sticker
# catalogue takes the place of the checked-in one in mobileassets.json. When they are absent the bundle keeps
# what is checked in.
file(GLOB_RECURSE VANTOR_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
set(VANTOR_NPM_FONTS_DIR ${CMAKE_SOURCE_DIR}/.deps/npm/fonts)
file(GLOB VANTOR_NPM_FONT_FILES CONFIGURE_DEPENDS ${VANTOR_NPM_FONTS_DIR}/*.ttf ${VANTOR_NPM_FONTS_DIR}/licenses/*)
set(VANTOR_PICTURES_DIR ${CMAKE_SOURCE_DIR}/.deps/pictures)
file(GLOB_RECURSE VANTOR_PICTURE_FILES CONFIGURE_DEPENDS ${VANTOR_PICTURES_DIR}/*)
set(VANTOR_NPM_CONTENT_DIR ${CMAKE_SOURCE_DIR}/.deps/npm/bundle)
set(VANTOR_NPM_STICKERS_CATALOGUE ${CMAKE_SOURCE_DIR}/.deps/npm/catalogues/StickersSVG.json)
file(GLOB_RECURSE VANTOR_NPM_CONTENT_FILES CONFIGURE_DEPENDS ${VANTOR_NPM_CONTENT_DIR}/*
    ${CMAKE_SOURCE_DIR}/.deps/npm/catalogues/*)
# The bundled content service's index and the backgrounds, pictures and badges scripts/make-catalogue-content
# drew go over the bundle last; without them the service lists what is there and answers with empty lists.
set(VANTOR_CATALOGUE_DIR ${CMAKE_SOURCE_DIR}/.deps/catalogue)
file(GLOB_RECURSE VANTOR_CATALOGUE_FILES CONFIGURE_DEPENDS ${VANTOR_CATALOGUE_DIR}/content/*)
set(VANTOR_BUNDLE_DIR ${CMAKE_BINARY_DIR}/bin/resources)
# The subject model that scripts/install-subject-model converted (176 MB) is linked into the bundle, not copied.
set(VANTOR_SUBJECT_MODEL_NAME subject-isnet.onnx)
file(GLOB VANTOR_SUBJECT_MODEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/.deps/models/${VANTOR_SUBJECT_MODEL_NAME})
set(VANTOR_LINK_SUBJECT_MODEL "")
if(VANTOR_SUBJECT_MODEL_FILES)
    # Its digest is in the build (cutout/CMakeLists.txt), not beside it.
    set(VANTOR_LINK_SUBJECT_MODEL
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTOR_BUNDLE_DIR}/models
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${VANTOR_SUBJECT_MODEL_FILES}
            ${VANTOR_BUNDLE_DIR}/models/${VANTOR_SUBJECT_MODEL_NAME})
endif()
set(VANTOR_COPY_NPM_FONTS "")
if(VANTOR_NPM_FONT_FILES)
    set(VANTOR_COPY_NPM_FONTS COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOR_NPM_FONTS_DIR}
        ${VANTOR_BUNDLE_DIR}/fonts)
endif()
set(VANTOR_COPY_PICTURES "")
if(VANTOR_PICTURE_FILES)
    set(VANTOR_COPY_PICTURES COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOR_PICTURES_DIR} ${VANTOR_BUNDLE_DIR})
endif()
set(VANTOR_COPY_NPM_CONTENT "")
if(IS_DIRECTORY ${VANTOR_NPM_CONTENT_DIR} AND EXISTS ${VANTOR_NPM_STICKERS_CATALOGUE})
    set(VANTOR_COPY_NPM_CONTENT
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOR_NPM_CONTENT_DIR} ${VANTOR_BUNDLE_DIR}
        COMMAND ${CMAKE_COMMAND} -DCATALOGUE=${VANTOR_BUNDLE_DIR}/mobileassets.json -DKEY=StickersSVG
            -DSECTION=${VANTOR_NPM_STICKERS_CATALOGUE} -P ${CMAKE_SOURCE_DIR}/cmake/ReplaceCatalogueSection.cmake)
endif()
set(VANTOR_COPY_CATALOGUE "")
if(VANTOR_CATALOGUE_FILES)
    set(VANTOR_COPY_CATALOGUE COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOR_CATALOGUE_DIR}/content
        ${VANTOR_BUNDLE_DIR}/content)
endif()
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/resources.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VANTOR_BUNDLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${VANTOR_BUNDLE_DIR}
    ${VANTOR_COPY_NPM_FONTS}
    ${VANTOR_COPY_PICTURES}
    ${VANTOR_COPY_NPM_CONTENT}
    ${VANTOR_COPY_CATALOGUE}
    ${VANTOR_LINK_SUBJECT_MODEL}
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/resources.stamp
    DEPENDS ${VANTOR_RESOURCE_FILES} ${VANTOR_NPM_FONT_FILES} ${VANTOR_PICTURE_FILES} ${VANTOR_NPM_CONTENT_FILES}
        ${VANTOR_CATALOGUE_FILES}
        ${CMAKE_SOURCE_DIR}/cmake/ReplaceCatalogueSection.cmake ${VANTOR_SUBJECT_MODEL_FILES}
    COMMENT "Copying the app bundle")
# The bundled design templates' thumbnails, drawn by the app's own canvas (tools/template-thumbnails)
# from the bundle just copied, kept in template-thumbnails/ (a template drawn once is not drawn again until its
# document changes; remove the folder to draw all again) and laid over the bundle. Part of the bundle target, so
# every program and test that needs the bundle finds them.
file(GLOB VANTOR_TEMPLATE_DOCUMENTS CONFIGURE_DEPENDS ${VANTOR_CATALOGUE_DIR}/content/catalogue/templates/*.json)
if(TARGET app_screens AND VANTOR_TEMPLATE_DOCUMENTS)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/template-thumbnails
        ${CMAKE_BINARY_DIR}/tools/template-thumbnails)
    set(VANTOR_THUMBNAILS_DIR ${CMAKE_BINARY_DIR}/template-thumbnails)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/template-thumbnails.stamp
        # A sanitized build runs it too, with the tests' suppressions (fontconfig's lifelong font sets are not leaks).
        COMMAND ${CMAKE_COMMAND} -E env LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp
            TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp
            $<TARGET_FILE:vantor-template-thumbnails> ${VANTOR_BUNDLE_DIR} ${VANTOR_THUMBNAILS_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${VANTOR_THUMBNAILS_DIR} ${VANTOR_BUNDLE_DIR}
        COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/template-thumbnails.stamp
        DEPENDS ${CMAKE_BINARY_DIR}/resources.stamp vantor-template-thumbnails ${VANTOR_TEMPLATE_DOCUMENTS}
        COMMENT "Drawing the bundled templates' thumbnails")
    set(VANTOR_TEMPLATE_THUMBNAILS_STAMP ${CMAKE_BINARY_DIR}/template-thumbnails.stamp)
endif()
add_custom_target(vantor_resources ALL DEPENDS ${CMAKE_BINARY_DIR}/resources.stamp ${VANTOR_TEMPLATE_THUMBNAILS_STAMP})

