#include "rpc/RpcHead.h"

#include "rpc/ByteBuffer.h"

const std::vector<std::uint8_t>& RpcHead::makeToBinary() {
    auto b = ByteBuffer::Allocate(kSize);
    b->WriteInt(serviceMethodName);
    b->WriteByte(type);
    b->WriteInt(seqid);
    b->WriteInt(0);
    binary.assign(b->Data(), b->Data() + kSize);
    ByteBuffer::Dispose(b);
    return binary;
}
