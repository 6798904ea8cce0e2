/* A module that only carries resources. */
int vx_four_images_module;
