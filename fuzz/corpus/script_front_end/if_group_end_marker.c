/*
 * An #if 1 group whose kept line holds a non-ASCII character before #endif.
 */
#if 1
x ÿ
#endif
